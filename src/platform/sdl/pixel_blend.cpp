#include "platform/sdl/pixel_blend.h"

#include <cstdint>

namespace flagtable {
namespace {

// x / 255 for x up to 255 * 255, as the renderer divides.
constexpr std::uint32_t by255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

struct Blend {
    std::uint32_t keep;        // 255 - alpha: the share of what is there
    std::uint32_t r, g, b, a;  // the colour's own share, as added
    std::uint32_t alphaMask;   // where the surface keeps an alpha
};

void blendRow(std::uint32_t* row, int width, const Blend& k) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const std::uint32_t r = by255(k.keep * ((p >> 16) & 0xff)) + k.r;
        const std::uint32_t g = by255(k.keep * ((p >> 8) & 0xff)) + k.g;
        const std::uint32_t b = by255(k.keep * (p & 0xff)) + k.b;
        const std::uint32_t a = (by255(k.keep * (p >> 24)) + k.a) & k.alphaMask;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

}  // namespace

bool blendFill(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
               SDL_Color color) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0x00ff0000 ||
        surface->format->Gmask != 0x0000ff00 || surface->format->Bmask != 0x000000ff ||
        (surface->format->Amask != 0 && surface->format->Amask != 0xff000000))
        return false;
    // The colour is taken premultiplied, the alpha not.
    const Blend k{0xffu - color.a,
                  static_cast<std::uint32_t>(color.r) * color.a / 255,
                  static_cast<std::uint32_t>(color.g) * color.a / 255,
                  static_cast<std::uint32_t>(color.b) * color.a / 255,
                  color.a,
                  surface->format->Amask ? 0xffu : 0u};
    SDL_Rect bounds;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&clip, &whole, &bounds)) return true;
    for (const SDL_Rect& rect : rects) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&rect, &bounds, &r)) continue;
        auto* line = static_cast<std::uint8_t*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(r.x) * 4;
        for (int y = 0; y < r.h; ++y, line += surface->pitch)
            blendRow(reinterpret_cast<std::uint32_t*>(line), r.w, k);
    }
    return true;
}

}  // namespace flagtable
