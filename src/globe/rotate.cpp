#include "globe/rotate.h"

#include "globe/cameraController.h"
#include "platform/camera.h"
#include "platform/runtime.h"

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

void rotate::update() {
    const auto* controller = roundController(runtime());
    if (!controller) return;
    rotationBlock = controller->rotationBlock;
    if (!rotationBlock) gameObject().rotateZ(kDegreesPerSecond * runtime().deltaTime());
}

}  // namespace flagtable
