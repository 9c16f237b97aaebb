#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// Turns its object about z at 40 degrees a second while the round controller
// on the main camera lets it.
class rotate : public Behaviour {
public:
    static constexpr float kDegreesPerSecond = 40;
    bool rotationBlock = false;
    double secondsUntilStepsMatter() const override;

protected:
    void update() override;
};

}  // namespace flagtable
