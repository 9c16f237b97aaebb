#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace flagtable {

class GameObject;
class FrameClock;

enum class TweenEase { Linear, CubicIn };

// Animates one number from a value to a value over a duration and reports
// every new value. A tween started in a frame takes its first step in the next
// one and reports exactly its target when the duration is over. It ends with
// its owner object.
class Tweens {
public:
    explicit Tweens(const FrameClock& clock) : clock_(clock) {}

    std::uint64_t start(GameObject& owner, float from, float to, float duration, TweenEase ease,
                        std::string label, std::function<void(float)> onValue);
    void cancelOwnedBy(const GameObject& owner);
    std::size_t countWithLabel(std::string_view label) const;
    std::size_t count() const { return tweens_.size(); }
    // The owner of every tween not yet over, once per tween (checks that none outlives it).
    std::vector<const GameObject*> owners() const;
    void step(float deltaTime);

private:
    struct Tween {
        std::uint64_t id;
        const GameObject* owner;
        float from, to, duration;
        TweenEase ease;
        std::string label;
        std::function<void(float)> onValue;
        std::uint64_t startFrame;
        double elapsed = 0;
        bool done = false;
    };
    const FrameClock& clock_;
    std::deque<Tween> tweens_;
    std::uint64_t nextId_ = 1;
};

}  // namespace flagtable
