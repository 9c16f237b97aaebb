#pragma once

#include "platform/scene_object.h"
#include "platform/ui.h"

namespace flagtable {

class cameraController;

// A ring round the time-up ball that fills over the play time, a step each
// whole second: the table sees that the round is alive and how far the play
// time has gone, and the screen is redrawn no oftener for it.
class playClock : public Behaviour {
  public:
    const cameraController* controller = nullptr;
    Image* ball = nullptr;
    Image* track = nullptr;
    float innerRadius = 0;
    float outerRadius = 0;
    // Due at once when the fill lags the ball's alpha or the play time's whole
    // second, else at the next whole second while the play time runs.
    double secondsUntilStepsMatter() const override;

  protected:
    // After the controller's own late step, which moves the play time on: the
    // ring shows a new second in the frame that reaches it.
    void lateUpdate() override;

  private:
    float ballAlpha() const;
    int shownSecond_ = -1;
};

}  // namespace flagtable
