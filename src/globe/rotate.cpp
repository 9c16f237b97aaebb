/*
 * Turns an object by frame time while the main camera's controller allows it, and tells the
 * runtime how seldom it may draw the turn. Both the scheduling and the turning look the controller
 * up afresh, so a scene without a main camera or controller simply stands still.
 */
#include "globe/rotate.h"

#include <algorithm>
#include <numbers>

#include "globe/cameraController.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {

namespace {

const cameraController* roundController(const Runtime& runtime) {
    const Camera* camera = runtime.mainCamera();
    return camera ? camera->gameObject().getComponent<cameraController>() : nullptr;
}

}  // namespace

double rotate::secondsUntilStepsMatter() const {
    const auto* controller = roundController(runtime());
    return controller && !controller->rotationBlock ? 0 : kNeverDue;
}

double rotate::smoothFrameSeconds() const {
    const auto* canvas = gameObject().getComponentInParent<Canvas>();
    if (!canvas) return 0;
    const RectFrame frame = gameObject().rectFrame();
    const float scale = (canvas->toScreen(runtime().screen()) * frame.toRoot).uniformScale();
    // The side farthest from the origin of the object's own frame moves fastest, so it sets the
    // pace.
    const float edge = std::max({-frame.min().x, frame.max().x, -frame.min().y, frame.max().y});
    // Degrees become radians, then screen pixels: an edge of 100 at scale 2 moves about 140 pixels
    // a second, so a frame lasts about 7 ms. An edge of 20 at scale 1 would allow 72 ms and is
    // held to 33 ms.
    const double pixelsPerSecond = kDegreesPerSecond * std::numbers::pi / 180 * edge * scale;
    if (pixelsPerSecond <= 0) return kLongestSmoothFrameSeconds;
    return std::min(1 / pixelsPerSecond, kLongestSmoothFrameSeconds);
}

void rotate::update() {
    const auto* controller = roundController(runtime());
    if (!controller) return;
    rotationBlock = controller->rotationBlock;
    if (!rotationBlock) gameObject().rotateZ(kDegreesPerSecond * runtime().deltaTime());
}

}  // namespace flagtable
