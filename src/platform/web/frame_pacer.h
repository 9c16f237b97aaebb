#pragma once

#include <optional>

namespace flagtable {

// Which of the page's animation frames run the game's frame, so that a phone
// whose game has nothing to change can sleep. After each game frame the game
// says when it wants the next (`Runtime::secondsUntilFrameWanted`): animation
// frames before then are let pass, and when that is more than a few of them
// away the page stops asking for animation frames and sets a timer for a
// couple of frames before it. Game frames come no closer than the shortest
// gap given, to within half an animation frame: a 120 Hz display runs the
// game at 60 while anything moves, a 90 Hz one at 90. Anything from outside
// (a touch, the page shown or resized, a file arrived) wakes it for the next
// animation frame. Times are the animation frames' timestamps (milliseconds),
// which the game's clock follows.
class FramePacer {
  public:
    // Animation frames come this far apart until their timestamps say otherwise.
    static constexpr double kNominalFrameMs = 1000.0 / 60;
    // A wait of at most this many animation frames lets them pass; a longer
    // one stops asking for them.
    static constexpr int kFramesLetPass = 6;

    explicit FramePacer(double shortestGapSeconds) : shortestGapMs_(shortestGapSeconds * 1000) {}

    // Whether the animation frame at `timestampMs` runs the game's frame.
    bool due(double timestampMs);
    // The game's frame ran at `timestampMs` and wants the next `seconds`
    // later: 0 in the next animation frame, infinity only when woken.
    void ran(double timestampMs, double seconds);
    // The next animation frame runs the game's frame.
    void wake() { wantedAtMs_ = 0; }
    // Whether animation frames went by since the game's last frame: the
    // coming one may then be long.
    bool framesWentBy() const { return wentBy_; }
    // After an animation frame: how long the page may ask for none
    // (milliseconds; infinity until woken), or nothing while it should ask.
    std::optional<double> pauseMs(double timestampMs) const;
    double frameMs() const { return frameMs_; }

  private:
    void measure(double timestampMs);

    const double shortestGapMs_;
    double wantedAtMs_ = 0;
    std::optional<double> lastRunMs_;
    std::optional<double> lastMs_;
    double frameMs_ = kNominalFrameMs;
    bool wentBy_ = false;
};

}  // namespace flagtable
