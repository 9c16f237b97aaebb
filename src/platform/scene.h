#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace flagtable {

class Runtime;

// The loaded objects of one scene. The runtime keeps one extra scene for the
// objects kept alive across loads.
class Scene {
public:
    Scene(Runtime& runtime, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Runtime& runtime() const { return runtime_; }

    GameObject& createRoot(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // While the scene is being built no component wakes; the load wakes them all after.
    bool building() const { return building_; }

private:
    friend class Runtime;
    Runtime& runtime_;
    std::string name_;
    int buildIndex_;
    bool building_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// The authored scenes by build index and name.
struct SceneDefinition {
    int buildIndex;
    std::string name;
    std::function<void(Scene&)> build;
    // The movie it plays as it opens, if any: a backend may begin opening it
    // before the scene is built.
    std::string openingMovie = {};
};

class SceneTable {
public:
    void add(SceneDefinition definition) { scenes_.push_back(std::move(definition)); }
    const SceneDefinition* find(int buildIndex) const;
    const SceneDefinition* find(std::string_view name) const;
    const std::vector<SceneDefinition>& all() const { return scenes_; }

private:
    std::vector<SceneDefinition> scenes_;
};

enum class LoadMode { Single };
std::string_view loadModeName(LoadMode mode);

// A scene load in the background whose activation waits until it is allowed.
class HeldSceneLoad {
public:
    explicit HeldSceneLoad(int buildIndex) : buildIndex_(buildIndex) {}
    int buildIndex() const { return buildIndex_; }
    bool activationAllowed() const { return allowed_; }
    bool dropped() const { return dropped_; }
    bool done() const { return done_; }
    // Lets the loaded scene replace the current one; the runtime does it at the next frame.
    void allowActivation();

private:
    friend class Runtime;
    int buildIndex_;
    bool allowed_ = false;
    bool dropped_ = false;
    bool done_ = false;
    Runtime* runtime_ = nullptr;
};

}  // namespace flagtable
