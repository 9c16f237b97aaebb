#pragma once

#include "platform/ease_curve.h"
#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

// A full-screen image whose alpha is eased between two ends. It reveals its
// scene when the scene starts (opaque to clear over 1 s) and covers or
// uncovers it on request. Only the alpha changes: the image stays active.
class fade : public Behaviour {
  public:
    EaseCurve ac = EaseCurve::easeInOut();

    void BUTTON_Fade(int fromThis, int toThat, float time);
    Task fadeScene(int fromThis, int toThat, EaseCurve ac, float time);

  protected:
    void start() override;
};

}  // namespace flagtable
