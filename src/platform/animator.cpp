/*
 * Plays one clip at a time. Setting a bound trigger records the object's position, scale and
 * alpha, and advance works out each pose from that record and the elapsed time, so rounding does
 * not build up from frame to frame. A new clip replaces a running one from wherever the object
 * then stands.
 */
#include "platform/animator.h"

#include "platform/ui.h"

namespace flagtable {
namespace {
constexpr std::size_t kTriggerHistory = 64;
}

void Animator::setTrigger(const std::string& trigger) {
    triggersSet_.push_back(trigger);
    if (triggersSet_.size() > kTriggerHistory) triggersSet_.erase(triggersSet_.begin());
    const auto clip = clips_.find(trigger);
    // An unbound trigger is still recorded but leaves a running clip alone.
    if (clip == clips_.end()) return;
    const GameObject& object = gameObject();
    playing_ = Playing{clip->second, 0, object.localPosition(), object.localScale(), currentAlpha()};
}

float Animator::currentAlpha() const {
    if (const auto* group = gameObject().getComponent<UIGroup>()) return group->alpha;
    if (const auto* image = gameObject().getComponent<Image>()) return image->color->a;
    return 1;
}

void Animator::applyAlpha(float alpha) {
    if (auto* group = gameObject().getComponent<UIGroup>()) {
        group->alpha = alpha;
    } else if (auto* image = gameObject().getComponent<Image>()) {
        image->setAlpha(alpha);
    }
}

void Animator::advance(float seconds) {
    if (!playing_) return;
    Playing& p = *playing_;
    p.elapsed += seconds;
    // A clip without a duration jumps to its end on the next advance instead of dividing by zero.
    const float t = p.clip.duration > 0 ? clamp01(p.elapsed / p.clip.duration) : 1.0f;
    // Starts fast and slows down: halfway through the time, 0.75 of the change is done.
    const float eased = t * (2 - t);
    GameObject& object = gameObject();
    object.setLocalPosition({p.startPosition.x + p.clip.moveBy.x * eased,
                             p.startPosition.y + p.clip.moveBy.y * eased, p.startPosition.z});
    if (p.clip.scaleTo) object.setLocalScale(p.startScale + (*p.clip.scaleTo - p.startScale) * eased);
    if (p.clip.alphaTo) applyAlpha(p.startAlpha + (*p.clip.alphaTo - p.startAlpha) * eased);
    if (t >= 1) playing_.reset();
}

}  // namespace flagtable
