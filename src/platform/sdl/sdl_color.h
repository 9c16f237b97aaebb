#pragma once

#include <SDL.h>

#include <algorithm>

#include "platform/geometry.h"

namespace flagtable {

// A colour's channel as the renderer is handed it: 0 to 1 rounded to a byte.
inline Uint8 colourByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

inline SDL_Color sdlColor(const Color& c) {
    return {colourByte(c.r), colourByte(c.g), colourByte(c.b), colourByte(c.a)};
}

}  // namespace flagtable
