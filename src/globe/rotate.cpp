#include "globe/rotate.h"

#include "globe/cameraController.h"
#include "platform/camera.h"
#include "platform/runtime.h"

namespace flagtable {

void rotate::update() {
    const Camera* camera = runtime().mainCamera();
    const auto* controller = camera ? camera->gameObject().getComponent<cameraController>() : nullptr;
    if (!controller) return;
    rotationBlock = controller->rotationBlock;
    if (!rotationBlock) gameObject().rotateZ(kDegreesPerSecond * runtime().deltaTime());
}

}  // namespace flagtable
