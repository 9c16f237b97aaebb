#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace flagtable {

// A short authored animation: move, scale and fade over a fraction of a second.
struct AnimationClip {
    float duration = 0.3f;
    Vec2 moveBy{};
    std::optional<Vec2> scaleTo;
    std::optional<float> alphaTo;  // the object's UI group, else its image
};

// Plays the clip bound to a trigger when the trigger is set.
class Animator : public Component {
public:
    void bind(std::string trigger, AnimationClip clip) { clips_[std::move(trigger)] = clip; }
    void setTrigger(const std::string& trigger);
    const std::vector<std::string>& triggersSet() const { return triggersSet_; }
    bool animating() const { return playing_.has_value(); }
    void advance(float seconds);

private:
    struct Playing {
        AnimationClip clip;
        float elapsed = 0;
        Vec3 startPosition;
        Vec2 startScale;
        float startAlpha = 1;
    };
    float currentAlpha() const;
    void applyAlpha(float alpha);
    std::map<std::string, AnimationClip, std::less<>> clips_;
    std::vector<std::string> triggersSet_;
    std::optional<Playing> playing_;
};

}  // namespace flagtable
