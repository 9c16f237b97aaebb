#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sdl/dirty_region.h"

namespace flagtable {

// Of the triangles `indices` names (three a triangle) over `vertices` (pixels
// from the target's top-left), those that can draw a pixel inside `bounds`,
// into `kept`. SDL's software renderer takes a triangle's corners at whole
// pixels (cut towards zero) and fills the pixels from its lowest column and
// row up to, not including, its highest: a triangle whose corners share a
// column or a row after that, or whose pixels lie outside `bounds`, draws
// nothing there. Zoomed out, a map's coasts are mostly such triangles; zoomed
// in, most lie off the screen. Other renderers draw what a triangle touches,
// so for them only those wholly outside are left out.
void keepDrawnTriangles(std::span<const SDL_Vertex> vertices,
                        std::span<const std::uint32_t> indices, const PixelRect& bounds,
                        bool softwareRenderer, std::vector<int>& kept);

}  // namespace flagtable
