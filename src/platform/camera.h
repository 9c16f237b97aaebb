#pragma once

#include "platform/backend.h"
#include "platform/scene_object.h"

namespace flagtable {

inline constexpr std::string_view kMainCameraTag = "MainCamera";

// An orthographic camera looking down the z axis at the world objects; the
// main camera is the active one tagged "MainCamera".
class Camera : public Component {
  public:
    Drawn<float> orthographicSize{*this, 5};  // half the visible height, in world units
    Drawn<Color> background{*this, {0, 0, 0, 1}};

    float aspect() const;
    // Screen pixels per world unit on a screen of that size.
    float pixelsPerUnit(ScreenSize screen) const {
        return static_cast<float>(screen.height) / (2 * orthographicSize);
    }
    // World point to screen pixels from the bottom-left.
    Vec2 worldToScreen(Vec2 world) const;
};

}  // namespace flagtable
