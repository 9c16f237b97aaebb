#pragma once

#include "platform/scene_object.h"
#include "platform/signal.h"
#include "platform/ui.h"

namespace flagtable {

class cameraController;

// Arranges the globe scene for the screen's shape (the flag beside the map on
// wide screens, above it on tall ones), tells the camera where the map's
// subject may lie, and keeps the shown capital's marker and name readable and
// on screen at any zoom.
class globeLayout : public Behaviour {
  public:
    // The canvas follows the shorter screen side: it is this many units long.
    static constexpr float kShorterSide = 1080;

    Canvas* canvas = nullptr;
    cameraController* controller = nullptr;
    GameObject* flagHolder = nullptr;
    GameObject* ballHolder = nullptr;
    GameObject* endArrow = nullptr;
    GameObject* spinner = nullptr;
    GameObject* backButton = nullptr;
    TextLabel* answer = nullptr;
    TextLabel* answerIndicator = nullptr;
    TextLabel* spinLabel = nullptr;
    TextLabel* backText = nullptr;

    void arrange(ScreenSize screen);
    // The capital's label follows the camera and the screen, which change only
    // before this step in a frame (tasks, tweens, the round's own end-of-frame
    // step, which comes earlier): never due on its own.
    double secondsUntilStepsMatter() const override { return kNeverDue; }

  protected:
    void awake() override;
    void lateUpdate() override;

  private:
    void arrangeWide(Vec2 canvasSize);
    void arrangeTall(Vec2 canvasSize);
    void arrangeBackButton(Vec2 canvasSize);
    void fitCapital();

    Subscription screenChanged_;
};

}  // namespace flagtable
