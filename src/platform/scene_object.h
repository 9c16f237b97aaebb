#pragma once

// Scene objects and their components.
//
// What stays valid:
// - A pointer or reference to an object or component stays valid while its
//   scene is loaded and the object is not destroyed. Deactivating changes
//   nothing here: the object keeps its components, stops its frame tasks, and
//   drops out of the runtime's look-ups of active objects.
// - `Runtime::destroy` takes the object out of every look-up and call at once;
//   its memory goes at the end of the frame, so pointers held in the current
//   frame may still be read (`destroyed()` tells) but not kept.
// - A scene change destroys every object of the old scene (but the kept-alive
//   ones) before the new one wakes: nothing may hold a pointer into a scene
//   across a load.
// - A kept-alive object outlives every scene, so it stores no pointer into a
//   scene; it looks what it needs up again after each load (the "scene loaded"
//   notice) or is told by the scene's own components.
// - A held load owns nothing of the scene it will load: its handle only says
//   whether it is still pending, dropped or done.
// - A frame task may refer to its owner's members; see task.h for the rest.
//
// What is drawn changes only through setters (and `Drawn` fields of
// components), each of which marks the runtime's picture changed when the value
// differs: the runtime builds no draw list while nothing is marked.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawn.h"
#include "platform/geometry.h"
#include "platform/task.h"

namespace flagtable {

class GameObject;
class Runtime;
class Scene;

inline constexpr std::string_view kUntagged = "Untagged";

// Something attached to a scene object. Data components (images, labels,
// audio sources...) derive from this; game logic derives from Behaviour.
class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Starts a frame task owned by this component; its first step runs now.
    TaskHandle startTask(Task task);
    void stopAllTasks();
    std::size_t runningTaskCount() const;

    // Calls the operation registered under `name` after `delay` seconds.
    void invoke(std::string_view name, float delay);
    void cancelInvokes();
    bool callOperation(std::string_view name);

  protected:
    Component() = default;
    virtual void awake() {}
    virtual void onDestroy() {}
    void defineOperation(std::string name, std::function<void()> operation);

  private:
    friend class GameObject;
    friend class Runtime;
    friend void markPictureChanged(const Component& owner);
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool destroyed_ = false;
    std::map<std::string, std::function<void()>, std::less<>> operations_;
};

// What the idle query says of something that waits for input or for other
// things alone.
inline constexpr double kNeverDue = std::numeric_limits<double>::infinity();

// A component with the per-frame steps of the frame loop.
class Behaviour : public Component {
  public:
    // Game seconds from now until its per-frame steps next change anything by
    // themselves (the runtime's idle query): 0 when they may in every frame, the
    // default for a behaviour with steps of its own; kNeverDue while they only
    // follow other things (input, tasks, delayed calls, the screen).
    virtual double secondsUntilStepsMatter() const;
    // While its steps change something in every frame, the longest game time
    // between frames that still shows the change smoothly (a slow turn moves a
    // pixel in more than a frame): a driver that sleeps may let that much pass.
    // 0, the default: every frame shows something new.
    virtual double smoothFrameSeconds() const { return 0; }

  protected:
    virtual void start() {}
    // The base steps do nothing and note that they were not overridden, so that
    // a behaviour without steps of its own never keeps the frame loop awake.
    virtual void update() { ownUpdate_ = false; }
    virtual void lateUpdate() { ownLateUpdate_ = false; }

  private:
    friend class Runtime;
    bool started_ = false;
    bool ownUpdate_ = true;
    bool ownLateUpdate_ = true;
};

// Layout of an object's rectangle inside its parent's rectangle. With equal
// anchors the size is `sizeDelta`; with spread anchors the rectangle stretches
// with the parent. The local position is the pivot's offset from the anchor.
struct RectLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{0, 0};
    friend bool operator==(const RectLayout&, const RectLayout&) = default;
};

// Where an object's rectangle lies: the map from its local units (origin at its
// pivot) into its root's space, and the rectangle's size. Hit-testing, layout
// queries and the draw list all derive it with `placeChild`, so they agree.
struct RectFrame {
    Affine2D toRoot;
    Vec2 size;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 min() const { return {-size.x * pivot.x, -size.y * pivot.y}; }
    Vec2 max() const { return {size.x * (1 - pivot.x), size.y * (1 - pivot.y)}; }
    bool contains(Vec2 local) const {
        return local.x >= min().x && local.x <= max().x && local.y >= min().y && local.y <= max().y;
    }
};

// The frame of an object inside its parent's frame (a root's parent frame is
// the default one: no size, no offset). Canvases are roots of their own.
RectFrame placeChild(const RectFrame& parent, const GameObject& child);

class GameObject {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // The tag names the main camera: changing it may change the picture.
    void setTag(std::string tag);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    Scene& scene() const { return *scene_; }
    Runtime& runtime() const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const;
    // The first direct child of that name, or null.
    GameObject* findChild(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject& createChild(std::string name);
    std::string path() const;
    // Tells the runtime that what is drawn changed (the setters do).
    void markPictureChanged() const;

    // Transform.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    float localRotationZ() const { return rotationZ_; }
    void setLocalRotationZ(float degrees);
    // Turns about the object's own z axis, from its x axis towards its y axis.
    void rotateZ(float degrees) { setLocalRotationZ(rotationZ_ + degrees); }
    Vec2 localScale() const { return scale_; }
    void setLocalScale(Vec2 s);
    const RectLayout& rect() const { return rect_; }
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 pivot);
    void setSizeDelta(Vec2 size);
    // The rectangle's size in its own units.
    Vec2 rectSize() const { return rectFrame().size; }
    // Maps the object's local space (origin at its pivot) into the space of its
    // root: world units for world objects, canvas units for UI under a canvas.
    Affine2D matrixToRoot() const { return rectFrame().toRoot; }
    RectFrame rectFrame() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 position);

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        attach(std::move(component));
        return added;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyed()) return typed;
        }
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* found = o->getComponent<T>()) return found;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    // A canvas came onto the object: it and everything below are the interface.
    void setUnderCanvas();
    friend class Runtime;
    friend class Scene;
    void setRect(const RectLayout& rect);
    void attach(std::unique_ptr<Component> component);
    void setSceneRecursive(Scene& scene);
    void refreshActiveInHierarchy();

    Scene* scene_;
    std::string name_;
    std::string tag_{kUntagged};
    bool active_ = true;
    // Cached: this and every ancestor active and not destroyed.
    bool activeInHierarchy_ = true;
    bool underCanvas_ = false;  // drawn by a canvas, not in the world
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    float rotationZ_ = 0;
    Vec2 scale_{1, 1};
    RectLayout rect_;
};

}  // namespace flagtable
