#pragma once

#include <cstdint>

namespace flagtable {

// The game's clock: advanced once per frame by the frame loop. With a fixed
// step the time is frame count x step in double precision, so long runs never
// drift; otherwise it sums the real frame times.
class FrameClock {
public:
    explicit FrameClock(double fixedStep = 0) : fixedStep_(fixedStep) {}

    void beginFrame(double frameSeconds) {
        ++frame_;
        delta_ = static_cast<float>(frameSeconds);
        now_ = fixedStep_ > 0 ? static_cast<double>(frame_) * fixedStep_ : now_ + frameSeconds;
    }

    // Frames begun so far; the first frame is number 1.
    std::uint64_t frame() const { return frame_; }
    // Seconds at the current frame: frame() x step for a fixed step.
    double now() const { return now_; }
    float deltaTime() const { return delta_; }
    double fixedStep() const { return fixedStep_; }

private:
    double fixedStep_;
    std::uint64_t frame_ = 0;
    double now_ = 0;
    float delta_ = 0;
};

}  // namespace flagtable
