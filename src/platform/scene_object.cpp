#include "platform/scene_object.h"

#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace flagtable {

Runtime& Component::runtime() const { return object_->runtime(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

TaskHandle Component::startTask(Task task) {
    if (destroyed_ || !object_->activeInHierarchy()) {
        runtime().log("A frame task was not started: the object " + object_->name() +
                      " is inactive");
        return {};
    }
    auto& scheduler = runtime().tasks();
    return TaskHandle(&scheduler, scheduler.start(this, std::move(task)));
}

void Component::stopAllTasks() { runtime().tasks().stopOwnedBy(this); }

std::size_t Component::runningTaskCount() const {
    return runtime().tasks().runningCountOwnedBy(this);
}

void Component::invoke(std::string_view name, float delay) {
    runtime().scheduleInvoke(*this, name, delay);
}

void Component::cancelInvokes() { runtime().cancelInvokes(*this); }

bool Component::callOperation(std::string_view name) {
    const auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    it->second();
    return true;
}

void Component::defineOperation(std::string name, std::function<void()> operation) {
    operations_[std::move(name)] = std::move(operation);
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Runtime& GameObject::runtime() const { return scene_->runtime(); }

void GameObject::refreshActiveInHierarchy() {
    activeInHierarchy_ = active_ && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& c : children_) c->refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = active;
    refreshActiveInHierarchy();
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
        if (!c->destroyed_ && c->name_ == name) return c.get();
    }
    return nullptr;
}

GameObject& GameObject::createChild(std::string name) {
    auto object = std::make_unique<GameObject>(*scene_, std::move(name));
    object->parent_ = this;
    object->activeInHierarchy_ = activeInHierarchy_;
    children_.push_back(std::move(object));
    return *children_.back();
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
    runtime().componentAdded(*components_.back());
}

Vec2 GameObject::parentRectSize() const { return parent_ ? parent_->rectSize() : Vec2{}; }

Vec2 GameObject::rectSize() const {
    if (const auto* canvas = getComponent<Canvas>()) return canvas->size(runtime().screen());
    const Vec2 parentSize = parentRectSize();
    return {(rect_.anchorMax.x - rect_.anchorMin.x) * parentSize.x + rect_.sizeDelta.x,
            (rect_.anchorMax.y - rect_.anchorMin.y) * parentSize.y + rect_.sizeDelta.y};
}

Affine2D GameObject::localMatrix() const {
    // The anchor box's reference point inside the parent's rectangle, measured
    // from the parent's pivot.
    Vec2 anchorOffset{};
    if (parent_) {
        const Vec2 size = parentRectSize();
        const Vec2 pivot = parent_->rect_.pivot;
        const Vec2 boxMin{(rect_.anchorMin.x - pivot.x) * size.x, (rect_.anchorMin.y - pivot.y) * size.y};
        const Vec2 boxMax{(rect_.anchorMax.x - pivot.x) * size.x, (rect_.anchorMax.y - pivot.y) * size.y};
        anchorOffset = boxMin + Vec2{(boxMax.x - boxMin.x) * rect_.pivot.x,
                                     (boxMax.y - boxMin.y) * rect_.pivot.y};
    }
    const Vec2 origin = anchorOffset + Vec2{localPosition_.x, localPosition_.y};
    return Affine2D::translation(origin) * Affine2D::rotationScale(rotationZ_, scale_);
}

Affine2D GameObject::matrixToRoot() const {
    if (getComponent<Canvas>()) return {};
    return parent_ ? parent_->matrixToRoot() * localMatrix() : localMatrix();
}

Vec3 GameObject::worldPosition() const {
    const Vec2 p = matrixToRoot().apply({0, 0});
    float z = 0;
    for (const GameObject* o = this; o; o = o->parent_) z += o->localPosition_.z;
    return {p.x, p.y, z};
}

void GameObject::setWorldPosition(Vec3 position) {
    const Vec3 current = worldPosition();
    Vec2 delta{position.x - current.x, position.y - current.y};
    if (parent_) {
        // Express the world offset in the parent's axes.
        Affine2D toParent = parent_->matrixToRoot();
        toParent.tx = toParent.ty = 0;
        if (toParent.invertible()) delta = toParent.inverse().apply(delta);
    }
    localPosition_ = {localPosition_.x + delta.x, localPosition_.y + delta.y,
                      localPosition_.z + (position.z - current.z)};
}

void GameObject::setSceneRecursive(Scene& scene) {
    scene_ = &scene;
    for (auto& c : children_) c->setSceneRecursive(scene);
}

}  // namespace flagtable
