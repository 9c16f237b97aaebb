#include "globe/playClock.h"

#include <cmath>

#include "globe/cameraController.h"
#include "scenes/shapes.h"

namespace flagtable {
namespace {

constexpr float kTrackAlpha = 0.25f;
constexpr float kFillAlpha = 0.85f;

}  // namespace

void playClock::update() {
    auto* fill = gameObject().getComponent<Image>();
    if (!fill || !controller) return;
    // It fades with the ball it rings.
    const float alpha = ball ? ball->color->a : 1.0f;
    fill->setAlpha(kFillAlpha * alpha);
    if (track) track->setAlpha(kTrackAlpha * alpha);
    const int second = static_cast<int>(std::floor(controller->bigTime));
    if (second == shownSecond_) return;
    shownSecond_ = second;
    fill->mesh =
        shapes::arc(innerRadius, outerRadius, static_cast<float>(second) / controller->bigTimer);
}

}  // namespace flagtable
