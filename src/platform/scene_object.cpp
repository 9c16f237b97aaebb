/*
 * Keeps a scene's tree of objects: activity, placement, and the way components reach the runtime.
 * Setters of drawn state compare first and, on a real change, mark either the interface or the
 * world picture, chosen by a flag that passes down from a canvas. Effective activity is cached per
 * object and refreshed from the top down, while positions are worked out on request by climbing
 * the parents. Components find the runtime through their object and its scene, so calls that need
 * it must wait until the component is attached.
 */
#include "platform/scene_object.h"

#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace flagtable {

Runtime& Component::runtime() const {
    return object_->runtime();
}

// A component has no object until it is attached, so changes made before that, such as in its
// constructor, mark nothing; attaching marks the picture itself.
void markPictureChanged(const Component& owner) {
    if (owner.object_) owner.object_->markPictureChanged();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    markPictureChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

TaskHandle Component::startTask(Task task) {
    // Only the object's activity and the destroyed flag count here: a disabled component on an
    // active object may still start tasks. A refusal is logged and gives a default handle.
    if (destroyed_ || !object_->activeInHierarchy()) {
        runtime().log("A frame task was not started: the object " + object_->name() +
                      " is inactive");
        return {};
    }
    auto& scheduler = runtime().tasks();
    return TaskHandle(&scheduler, scheduler.start(this, std::move(task)));
}

void Component::stopAllTasks() {
    runtime().tasks().stopOwnedBy(this);
}

std::size_t Component::runningTaskCount() const {
    return runtime().tasks().runningCountOwnedBy(this);
}

void Component::invoke(std::string_view name, float delay) {
    runtime().scheduleInvoke(*this, name, delay);
}

void Component::cancelInvokes() {
    runtime().cancelInvokes(*this);
}

bool Component::callOperation(std::string_view name) {
    // The map's transparent comparison lets the view be looked up without building a string.
    const auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    it->second();
    return true;
}

void Component::defineOperation(std::string name, std::function<void()> operation) {
    // Defining a name again replaces its earlier operation.
    operations_[std::move(name)] = std::move(operation);
}

double Behaviour::secondsUntilStepsMatter() const {
    // Both flags start true and are cleared when the base steps run, so a behaviour without steps
    // of its own reports 0 until each base step has run once. An override that calls the base step
    // clears the flag too.
    return ownUpdate_ || ownLateUpdate_ ? 0 : kNeverDue;
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Runtime& GameObject::runtime() const {
    return scene_->runtime();
}

void GameObject::markPictureChanged() const {
    if (underCanvas_) {
        runtime().markInterfaceChanged();
    } else {
        runtime().markPictureChanged();
    }
}

void GameObject::setUnderCanvas() {
    underCanvas_ = true;
    // Later children copy the flag in createChild, so only those already present need the walk.
    for (auto& c : children_) c->setUnderCanvas();
}

void GameObject::setTag(std::string tag) {
    if (tag_ == tag) return;
    tag_ = std::move(tag);
    markPictureChanged();
}

void GameObject::setLocalPosition(Vec3 p) {
    if (localPosition_ == p) return;
    localPosition_ = p;
    markPictureChanged();
}

void GameObject::setLocalRotationZ(float degrees) {
    if (rotationZ_ == degrees) return;
    rotationZ_ = degrees;
    markPictureChanged();
}

void GameObject::setLocalScale(Vec2 s) {
    if (scale_ == s) return;
    scale_ = s;
    markPictureChanged();
}

void GameObject::setRect(const RectLayout& rect) {
    if (rect_ == rect) return;
    rect_ = rect;
    markPictureChanged();
}

void GameObject::setAnchors(Vec2 min, Vec2 max) {
    // Changing a copy lets setRect compare the whole layout and mark the picture once at most.
    RectLayout rect = rect_;
    rect.anchorMin = min;
    rect.anchorMax = max;
    setRect(rect);
}

void GameObject::setPivot(Vec2 pivot) {
    RectLayout rect = rect_;
    rect.pivot = pivot;
    setRect(rect);
}

void GameObject::setSizeDelta(Vec2 size) {
    RectLayout rect = rect_;
    rect.sizeDelta = size;
    setRect(rect);
}

void GameObject::refreshActiveInHierarchy() {
    // Reads the parent's cached value, so this object must be settled before the recursion reaches
    // its children.
    activeInHierarchy_ = active_ && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& c : children_) c->refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    // The runtime hears of a switch only when the effective state changes. Under an inactive
    // parent the flag is stored silently and takes effect when the parent is activated. The
    // refresh comes before the notice, so the runtime sees the new state of the whole subtree.
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = active;
    refreshActiveInHierarchy();
    markPictureChanged();
    if (!parentActive || destroyed_) return;
    if (active) {
        runtime().objectActivated(*this);
    } else {
        runtime().objectDeactivated(*this);
    }
}

GameObject* GameObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (const auto& c : children_) {
        // Destroyed children can still be in the list, so they are passed over.
        if (!c->destroyed_ && c->name_ == name) return c.get();
    }
    return nullptr;
}

GameObject& GameObject::createChild(std::string name) {
    auto object = std::make_unique<GameObject>(*scene_, std::move(name));
    // The constructor knows only the scene; what depends on the parent is copied here. The
    // returned reference survives later growth of the list, which moves the owning pointers and
    // not the objects.
    object->parent_ = this;
    object->activeInHierarchy_ = activeInHierarchy_;
    object->underCanvas_ = underCanvas_;
    children_.push_back(std::move(object));
    markPictureChanged();
    return *children_.back();
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    // Marked as the world's before it counts as the interface's.
    markPictureChanged();
    if (dynamic_cast<const Canvas*>(component.get())) setUnderCanvas();
    components_.push_back(std::move(component));
    // Told last, when the component is in the list and knows its object, so the runtime can find
    // it by either route.
    runtime().componentAdded(*components_.back());
}

RectFrame placeChild(const RectFrame& parent, const GameObject& child) {
    const RectLayout& rect = child.rect();
    // The anchor box's reference point inside the parent's rectangle, measured
    // from the parent's pivot.
    const Vec2 boxMin{(rect.anchorMin.x - parent.pivot.x) * parent.size.x,
                      (rect.anchorMin.y - parent.pivot.y) * parent.size.y};
    // With a parent 100 wide, pivot 0.5 and anchors 0 to 1, the box runs from -50 to 50. A child
    // pivot of 0.5 puts the reference point at 0, and a sizeDelta of -20 gives a width of 80.
    const Vec2 boxMax{(rect.anchorMax.x - parent.pivot.x) * parent.size.x,
                      (rect.anchorMax.y - parent.pivot.y) * parent.size.y};
    const Vec2 anchorOffset =
        boxMin + Vec2{(boxMax.x - boxMin.x) * rect.pivot.x, (boxMax.y - boxMin.y) * rect.pivot.y};
    const Vec3 p = child.localPosition();
    RectFrame frame;
    frame.toRoot =
        parent.toRoot * (Affine2D::translation(anchorOffset + Vec2{p.x, p.y}) *
                         Affine2D::rotationScale(child.localRotationZ(), child.localScale()));
    frame.size = {(rect.anchorMax.x - rect.anchorMin.x) * parent.size.x + rect.sizeDelta.x,
                  (rect.anchorMax.y - rect.anchorMin.y) * parent.size.y + rect.sizeDelta.y};
    frame.pivot = rect.pivot;
    return frame;
}

RectFrame GameObject::rectFrame() const {
    // A canvas takes its size from the screen and ignores its parents, which ends the climb for
    // everything below it.
    if (const auto* canvas = getComponent<Canvas>())
        return {{}, canvas->size(runtime().screen()), rect_.pivot};
    return placeChild(parent_ ? parent_->rectFrame() : RectFrame{}, *this);
}

Vec3 GameObject::worldPosition() const {
    const Vec2 p = matrixToRoot().apply({0, 0});
    float z = 0;
    // Depth is a plain sum of local z values; rotation and scale act on x and y alone.
    for (const GameObject* o = this; o; o = o->parent_) z += o->localPosition_.z;
    return {p.x, p.y, z};
}

void GameObject::setWorldPosition(Vec3 position) {
    const Vec3 current = worldPosition();
    Vec2 delta{position.x - current.x, position.y - current.y};
    if (parent_) {
        // Express the world offset in the parent's axes.
        Affine2D toParent = parent_->matrixToRoot();
        // An offset has no origin, so only the parent's rotation and scale may act on it. Under a
        // parent scaled by 2, a world offset of 10 becomes 5 local units. If the matrix has no
        // inverse, such as at scale 0, the offset is used as it is.
        toParent.tx = toParent.ty = 0;
        if (toParent.invertible()) delta = toParent.inverse().apply(delta);
    }
    setLocalPosition({localPosition_.x + delta.x, localPosition_.y + delta.y,
                      localPosition_.z + (position.z - current.z)});
}

void GameObject::setSceneRecursive(Scene& scene) {
    scene_ = &scene;
    for (auto& c : children_) c->setSceneRecursive(scene);
}

}  // namespace flagtable
