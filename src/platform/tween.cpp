/*
 * Keeps running number animations in one list; step advances them, works out each value from the
 * elapsed time and hands it to the tween's callback. Cancelling only marks an entry as done, and
 * it stays in the list until the end of the next step, so count can exceed what countWithLabel and
 * owners report.
 */
#include "platform/tween.h"

#include <algorithm>

#include "platform/frame_clock.h"

namespace flagtable {

std::uint64_t Tweens::start(GameObject& owner, float from, float to, float duration, TweenEase ease,
                            std::string label, std::function<void(float)> onValue) {
    const auto id = nextId_++;
    tweens_.push_back({id, &owner, from, to, duration, ease, std::move(label), std::move(onValue),
                       clock_.frame()});
    return id;
}

void Tweens::cancelOwnedBy(const GameObject& owner) {
    for (auto& tween : tweens_) {
        // Marked, not erased: the call may come from an onValue that step is running, and erasing
        // would destroy that callback and shift the indices.
        if (tween.owner == &owner) tween.done = true;
    }
}

std::size_t Tweens::countWithLabel(std::string_view label) const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
        return !t.done && t.label == label;
    }));
}

std::vector<const GameObject*> Tweens::owners() const {
    std::vector<const GameObject*> owners;
    for (const auto& tween : tweens_) {
        if (!tween.done) owners.push_back(tween.owner);
    }
    return owners;
}

void Tweens::step(float deltaTime) {
    // Indexing: a report may start or cancel tweens.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tweens_[i].done || tweens_[i].startFrame >= clock_.frame()) continue;
        // A push_back on a deque leaves references valid, so a callback that starts a tween is not
        // moved while it runs.
        Tween& t = tweens_[i];
        t.elapsed += deltaTime;
        // A hair of tolerance so that frame times summing to the duration end it.
        const double reached = t.elapsed + 1e-6;
        const float u = t.duration > 0 ? static_cast<float>(std::min(reached / t.duration, 1.0)) : 1.0f;
        // Halfway from 0 to 10, Linear reports 5 and CubicIn 1.25.
        const float eased = t.ease == TweenEase::CubicIn ? u * u * u : u;
        const float value = u >= 1 ? t.to : t.from + (t.to - t.from) * eased;
        if (u >= 1) t.done = true;
        if (t.onValue) t.onValue(value);
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace flagtable
