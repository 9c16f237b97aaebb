/*
 * Creates a scene's root objects, looks up authored scenes, and passes a held load's release on to
 * the runtime.
 */
#include "platform/scene.h"

#include "platform/runtime.h"

namespace flagtable {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::createRoot(std::string name) {
    // Roots are held by pointer, so the returned reference survives the vector's growth.
    roots_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    runtime_.markPictureChanged();
    return *roots_.back();
}

const SceneDefinition* SceneTable::find(int buildIndex) const {
    // The first match wins on duplicates; a later add may invalidate the returned pointer.
    for (const auto& s : scenes_) {
        if (s.buildIndex == buildIndex) return &s;
    }
    return nullptr;
}

const SceneDefinition* SceneTable::find(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::string_view loadModeName(LoadMode) { return "Single"; }

void HeldSceneLoad::allowActivation() {
    // A repeated call, or one after the load was dropped or done, requests nothing.
    if (allowed_ || dropped_ || done_) return;
    allowed_ = true;
    if (runtime_) runtime_->requestActivation(*this);
}

}  // namespace flagtable
