#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// Turns its object about z at 40 degrees a second while the round controller
// on the main camera lets it. On a canvas the turn wants a frame only when
// its edge has moved about a pixel, and 30 a second at the least.
class rotate : public Behaviour {
  public:
    static constexpr float kDegreesPerSecond = 40;
    static constexpr double kLongestSmoothFrameSeconds = 1.0 / 30;
    bool rotationBlock = false;
    double secondsUntilStepsMatter() const override;
    double smoothFrameSeconds() const override;

  protected:
    void update() override;
};

}  // namespace flagtable
