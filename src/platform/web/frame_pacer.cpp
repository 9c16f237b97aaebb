#include "platform/web/frame_pacer.h"

#include <cmath>
#include <limits>

namespace flagtable {

namespace {

// Gaps between animation frames outside these are pauses or stalls, not the display's rate.
constexpr double kShortestFrameMs = 4;
constexpr double kLongestFrameMs = 50;
// How much a new gap moves the measured rate.
constexpr double kRateWeight = 0.1;
// The timer ends this many animation frames early: the one that is due comes through `due`.
constexpr double kFramesEarly = 2;

}  // namespace

void FramePacer::measure(double timestampMs) {
    if (lastMs_) {
        const double gap = timestampMs - *lastMs_;
        if (gap >= kShortestFrameMs && gap <= kLongestFrameMs)
            frameMs_ += (gap - frameMs_) * kRateWeight;
    }
    lastMs_ = timestampMs;
}

bool FramePacer::due(double timestampMs) {
    measure(timestampMs);
    // A quarter frame: timestamps that stand for the wanted time but round below it.
    const bool wanted = timestampMs + frameMs_ / 4 >= wantedAtMs_;
    const bool spaced = !lastRunMs_ || timestampMs + frameMs_ / 2 >= *lastRunMs_ + shortestGapMs_;
    if (wanted && spaced) return true;
    wentBy_ = true;
    return false;
}

void FramePacer::ran(double timestampMs, double seconds) {
    wantedAtMs_ = std::isinf(seconds) ? std::numeric_limits<double>::infinity()
                                      : timestampMs + seconds * 1000;
    lastRunMs_ = timestampMs;
    wentBy_ = false;
}

std::optional<double> FramePacer::pauseMs(double timestampMs) const {
    const double left = wantedAtMs_ - timestampMs;
    if (left <= kFramesLetPass * frameMs_) return std::nullopt;
    return left - kFramesEarly * frameMs_;
}

}  // namespace flagtable
