#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace flagtable {

// A colour blended over rectangles of a surface's pixels as SDL's software
// renderer blends a filled rectangle (`SDL_BlendFillRect`), to the bit, but
// many pixels a step: the screen cover's fade blends the whole screen in
// every frame of it. Only 32-bit RGB888 and ARGB8888 surfaces are taken
// (false for others, left unchanged); the rectangles are clipped to `clip`.
bool blendFill(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
               SDL_Color color);

// The colour a blended fill of `over` leaves on an opaque pixel of `under`.
SDL_Color blendedOnto(SDL_Color under, SDL_Color over);

// The same rectangles filled opaque, as the renderer fills them unblended,
// but with stores that leave the pixels in the cache: SDL's own fill writes
// past it, and the blends and the present that follow read them again.
bool opaqueFill(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
                SDL_Color color);

// A colour blended over each pixel of `area` (within the surface) as many
// times as `times` says, a count a pixel, row by row, each time as SDL's
// software renderer blends a translucent triangle (it fills a picture of the
// triangle's box and blits that over with its alpha): what that many
// triangles of the colour blended one over another leave. The same surfaces
// as `blendFill`; `blitsAsPictureBlend` says whether this SDL's blit gives
// the same pixels in that format.
bool pictureBlendStacked(SDL_Surface* surface, const SDL_Rect& area,
                         std::span<const std::uint32_t> times, SDL_Color color);
bool blitsAsPictureBlend(Uint32 format);

// A glyph blended over a surface as SDL's software renderer blends a part of
// a glyph atlas's texture (white, its alpha the coverage) at its own size,
// tinted by `tint`: the part `from` of `coverage` (a byte a pixel, `stride`
// a row) lands at `at` (its top-left), within `clip`. RGB888 surfaces only
// (false for others); `blitsAsGlyphBlend` says whether this SDL's blits give
// the same pixels.
bool glyphBlend(SDL_Surface* surface, const std::uint8_t* coverage, int stride,
                const SDL_Rect& from, SDL_Point at, const SDL_Rect& clip, SDL_Color tint);
bool blitsAsGlyphBlend(Uint32 format);

// One of the checks above, made once a format: each makes and blits small
// surfaces.
class BlitCheck {
  public:
    explicit BlitCheck(bool (*check)(Uint32 format)) : check_(check) {}
    bool passes(Uint32 format);

  private:
    bool (*check_)(Uint32);
    std::optional<std::pair<Uint32, bool>> last_;  // a format, and its answer
};

}  // namespace flagtable
