#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "platform/sdl/dirty_region.h"
#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/triangle_rows.h"

namespace flagtable {

// A translucent shape whose triangles overlap, blended straight into a
// surface's pixels as SDL's software renderer blends it a triangle at a
// time: each triangle's pixels (`triangle_rows.h`) blended over what the ones
// before left (`pictureBlendStacked`). The renderer makes and frees a picture of
// every triangle's box to blend it; a turning globe of lines costs a few
// hundred a frame.
class TriangleBlend {
  public:
    // Blends the triangles `indices` of `vertices` (as the renderer would be
    // handed them, in one colour) within `clip`. False, and nothing drawn,
    // where the renderer would draw otherwise: two triangles it takes for a
    // rectangle, or a blit of its that blends another way.
    bool blend(SDL_Surface* target, std::span<const SDL_Vertex> vertices,
               std::span<const int> indices, const PixelRect& clip, SDL_Color color);

  private:
    // Where the triangles may draw: their corners' box within the clip and
    // a surface of that size.
    SDL_Rect blendArea(std::span<const int> indices, const PixelRect& clip, int width,
                       int height) const;

    BlitCheck blits_{blitsAsPictureBlend};
    std::vector<PixelCorner> corners_;
    std::vector<std::uint32_t> counts_;  // by pixel of the area: the triangles over it
};

// Whether SDL's software renderer takes two of the triangles for a rectangle
// and fills that instead (its own test, made on the corners as handed over).
bool pairsMakeRectangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices);

}  // namespace flagtable
