/*
 * Keeps a ring's alpha and filled arc in step with the controller's play time. lateUpdate() draws
 * and records the second it drew; secondsUntilStepsMatter() compares against that record to tell
 * when the next drawing is due. Without a fill image or a controller, neither has anything to do.
 */
#include "globe/playClock.h"

#include <cmath>

#include "globe/cameraController.h"
#include "scenes/shapes.h"

namespace flagtable {
namespace {

constexpr float kTrackAlpha = 0.25f;
constexpr float kFillAlpha = 0.85f;

}  // namespace

float playClock::ballAlpha() const {
    return ball ? ball->color->a : 1.0f;
}

double playClock::secondsUntilStepsMatter() const {
    const auto* fill = gameObject().getComponent<Image>();
    if (!fill || !controller) return kNeverDue;
    const float alpha = ballAlpha();
    const float second = std::floor(controller->bigTime);
    // These must be the same products that lateUpdate() sets, or the exact comparison would keep
    // asking for frames.
    if (fill->color->a != kFillAlpha * alpha || (track && track->color->a != kTrackAlpha * alpha) ||
        static_cast<int>(second) != shownSecond_)
        return 0;
    // At a bigTime of 12.3 the next step is due in 13 - 12.3 = 0.7 seconds.
    return controller->countingPlayTime() ? second + 1 - controller->bigTime : kNeverDue;
}

void playClock::lateUpdate() {
    auto* fill = gameObject().getComponent<Image>();
    if (!fill || !controller) return;
    // It fades with the ball it rings.
    const float alpha = ballAlpha();
    fill->setAlpha(kFillAlpha * alpha);
    if (track) track->setAlpha(kTrackAlpha * alpha);
    const int second = static_cast<int>(std::floor(controller->bigTime));
    // The record starts at -1, so second 0 gets its arc too; after that the mesh is rebuilt only
    // when the second changes.
    if (second == shownSecond_) return;
    shownSecond_ = second;
    fill->mesh =
        shapes::arc(innerRadius, outerRadius, static_cast<float>(second) / controller->bigTimer);
}

}  // namespace flagtable
