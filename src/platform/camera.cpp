/*
 * Relates the world to the current screen: its shape, and where a world point lands in pixels.
 */
#include "platform/camera.h"

#include "platform/runtime.h"

namespace flagtable {

float Camera::aspect() const {
    const ScreenSize screen = runtime().screen();
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
}

Vec2 Camera::worldToScreen(Vec2 world) const {
    const ScreenSize screen = runtime().screen();
    const Vec3 eye = gameObject().worldPosition();
    const float ppu = pixelsPerUnit(screen);
    // The camera's own position lands in the middle: 640, 360 on 1280 x 720.
    return {screen.width * 0.5f + (world.x - eye.x) * ppu,
            screen.height * 0.5f + (world.y - eye.y) * ppu};
}

}  // namespace flagtable
