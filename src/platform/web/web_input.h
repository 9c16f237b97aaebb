#pragma once

#include <optional>

#include "platform/backend.h"

namespace flagtable {

// A point given in CSS pixels from the canvas's top-left to the runtime's
// pixels from the bottom-left of a canvas `screenHeight` device pixels high.
Vec2 cssToPointer(double cssX, double cssY, double pixelRatio, int screenHeight);

// The page's pointer events between two frames, as one frame's input. Only the
// first pointer down steers; others are ignored until it is lifted.
class PointerInput {
  public:
    void down(int id, Vec2 at);
    void move(int id, Vec2 at);
    void up(int id);
    // A scripted press, taken by the next frame.
    void queueTap(Vec2 at) { queued_ = at; }
    InputFrame take();

  private:
    std::optional<int> active_;
    std::optional<Vec2> queued_;
    Vec2 pointer_;
    bool began_ = false;
};

// Frame lengths from the animation frame's timestamps (milliseconds).
class FrameTimer {
  public:
    static constexpr double kFirstFrameSeconds = 1.0 / 60;
    // The seconds since the last timestamp; the first, or the first after a
    // restart, lasts one nominal frame.
    double next(double timestampMs);
    // The next frame starts afresh (the page was hidden meanwhile).
    void restart() { last_.reset(); }

  private:
    std::optional<double> last_;
};

}  // namespace flagtable
