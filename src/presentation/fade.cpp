#include "presentation/fade.h"

#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {

void fade::start() {
    startTask(fadeScene(1, 0, ac, 1));
}

void fade::BUTTON_Fade(int fromThis, int toThat, float time) {
    startTask(fadeScene(fromThis, toThat, ac, time));
}

Task fade::fadeScene(int fromThis, int toThat, EaseCurve curve, float time) {
    Image* image = gameObject().getComponent<Image>();
    float timer = 0;
    // The end value is not forced: the last step lands wherever the curve was.
    while (timer <= time) {
        const float c = clamp01(curve.evaluate(timer / time));
        image->setAlpha(static_cast<float>(fromThis) + static_cast<float>(toThat - fromThis) * c);
        timer += runtime().deltaTime();
        co_await nextFrame();
    }
}

}  // namespace flagtable
