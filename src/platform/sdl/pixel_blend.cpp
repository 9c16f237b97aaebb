#include "platform/sdl/pixel_blend.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

void blendPixels(std::uint32_t* row, int width, const Blend& k) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const std::uint32_t r = by255(k.keep * ((p >> 16) & 0xff)) + k.r;
        const std::uint32_t g = by255(k.keep * ((p >> 8) & 0xff)) + k.g;
        const std::uint32_t b = by255(k.keep * (p & 0xff)) + k.b;
        const std::uint32_t a = (by255(k.keep * (p >> 24)) + k.a) & k.alphaMask;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Pixels a few at a step, a channel to a 16-bit lane: a channel times the
// kept share is at most 255 * 255, and so is the divide's sum.
using TwoPixels = std::uint8_t __attribute__((vector_size(8)));
using TwoPixelLanes = std::uint16_t __attribute__((vector_size(16)));
using EightPixels = std::uint8_t __attribute__((vector_size(32)));
using EightPixelLanes = std::uint16_t __attribute__((vector_size(64)));
static_assert(std::endian::native == std::endian::little, "a pixel's bytes are B, G, R, A");

// The four channels' values, the same for each pixel.
template <class Lanes>
[[gnu::always_inline]] inline void setLanes(Lanes& v, std::uint32_t b, std::uint32_t g,
                                            std::uint32_t r, std::uint32_t a) {
    for (std::size_t i = 0; i < sizeof(Lanes) / 2; i += 4) {
        v[i] = static_cast<std::uint16_t>(b);
        v[i + 1] = static_cast<std::uint16_t>(g);
        v[i + 2] = static_cast<std::uint16_t>(r);
        v[i + 3] = static_cast<std::uint16_t>(a);
    }
}

// Blends whole steps of pixels from `x` on; returns where they stop. Inlined
// so that it is built for the vector unit of the function it is called in.
template <class Pixels, class Lanes>
[[gnu::always_inline]] inline int blendSteps(std::uint32_t* row, int x, int width, const Blend& k) {
    constexpr int kStep = sizeof(Pixels) / 4;
    Lanes added, keptLanes;
    setLanes(added, k.b, k.g, k.r, k.a);
    setLanes(keptLanes, 0xff, 0xff, 0xff, k.alphaMask);
    const Pixels kept = __builtin_convertvector(keptLanes, Pixels);
    const auto keep = static_cast<std::uint16_t>(k.keep);
    for (; x + kStep <= width; x += kStep) {
        Pixels p;
        std::memcpy(&p, row + x, sizeof p);
        Lanes v = __builtin_convertvector(p, Lanes) * keep;
        v = ((v + 1 + (v >> 8)) >> 8) + added;
        p = __builtin_convertvector(v, Pixels) & kept;
        std::memcpy(row + x, &p, sizeof p);
    }
    return x;
}

// Eight pixels at a step where the row is long (a fill over the whole screen
// is 921,600 pixels a frame), on the widest vector unit there is; two at a
// step for the short runs of a shape.
__attribute__((target_clones("avx2", "default"))) void blendRow(std::uint32_t* row, int width,
                                                                const Blend& k) {
    int x = blendSteps<EightPixels, EightPixelLanes>(row, 0, width, k);
    x = blendSteps<TwoPixels, TwoPixelLanes>(row, x, width, k);
    blendPixels(row + x, width - x, k);
}

// What the blit makes of a pixel under a colour of alpha 1 to 254: each
// channel's two shares cut to 8 bits apart, the colour's alpha taken whole.
std::uint32_t blitBlend(std::uint32_t under, SDL_Color color) {
    const std::uint32_t a = color.a, keep = 255 - a;
    const auto mix = [&](std::uint32_t own, int shift, std::uint32_t share) {
        return std::min<std::uint32_t>(
            255, ((own * share) >> 8) + ((((under >> shift) & 0xff) * keep) >> 8));
    };
    return mix(a, 24, 255) << 24 | mix(color.r, 16, a) << 16 | mix(color.g, 8, a) << 8 |
           mix(color.b, 0, a);
}

// What the renderer's blit of an untinted atlas makes of a pixel of
// coverage `c`: the blend of a picture's alpha (`blitBlend`).
std::uint32_t glyphPixel(std::uint32_t under, std::uint32_t c) {
    if (c == 0) return under;
    return c == 255 ? 0xffffffffu : blitBlend(under, {255, 255, 255, static_cast<Uint8>(c)});
}

// x / 255 for x up to 65535 without a divide, in a form the compiler takes
// many lanes at a step.
constexpr std::uint32_t exactlyBy255(std::uint32_t x) {
    return (x * 0x8081u) >> 23;
}

constexpr bool dividesEveryValueBy255() {
    for (std::uint32_t x = 0; x <= 0xffff; ++x) {
        if (exactlyBy255(x) != x / 255) return false;
    }
    return true;
}
static_assert(dividesEveryValueBy255());

// A tinted atlas goes through the renderer's general blit, which
// premultiplies and divides by 255 and leaves no alpha. Without branches a
// row vectorises: a coverage of 0 gives no share of the tint and the whole of
// what is under it.
__attribute__((target_clones("avx2", "default"))) void glyphRowTinted(std::uint32_t* row,
                                                                      const std::uint8_t* coverage,
                                                                      int width, SDL_Color tint) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t under = row[x];
        const std::uint32_t a = exactlyBy255(coverage[x] * std::uint32_t{tint.a});
        const std::uint32_t keep = 255 - a;
        const auto mix = [&](std::uint32_t own, int shift) {
            return exactlyBy255(own * a) + exactlyBy255(keep * ((under >> shift) & 0xff));
        };
        row[x] = mix(tint.r, 16) << 16 | mix(tint.g, 8) << 8 | mix(tint.b, 0);
    }
}

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// A row of pixels for the checks of how this SDL blits.
Surface row(Uint32 format, int width) {
    return {SDL_CreateRGBSurfaceWithFormat(0, width, 1, 32, format), SDL_FreeSurface};
}

bool takes(const SDL_PixelFormat& f) {
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000 && f.Gmask == 0x0000ff00 &&
           f.Bmask == 0x000000ff && (f.Amask == 0 || f.Amask == 0xff000000);
}

// Each of `rects` within `clip` and the surface, a row at a time.
template <class Row>
void forEachRow(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
                Row row) {
    SDL_Rect bounds;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&clip, &whole, &bounds)) return;
    for (const SDL_Rect& rect : rects) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&rect, &bounds, &r)) continue;
        auto* line = static_cast<std::uint8_t*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(r.x) * 4;
        for (int y = 0; y < r.h; ++y, line += surface->pitch)
            row(reinterpret_cast<std::uint32_t*>(line), r.w);
    }
}

}  // namespace

bool pictureBlendStacked(SDL_Surface* surface, const SDL_Rect& area,
                         std::span<const std::uint32_t> times, SDL_Color color) {
    if (!surface || !takes(*surface->format) || color.a == 0 || color.a == 255) return false;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&area, &whole, &inside)) return true;
    // `blitBlend` a channel at a time: what each value of a channel becomes.
    std::array<std::array<std::uint8_t, 256>, 4> becomes{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t p = blitBlend(v << 24 | v << 16 | v << 8 | v, color);
        for (int c = 0; c < 4; ++c) becomes[c][v] = static_cast<std::uint8_t>(p >> (8 * c));
    }
    const auto blendOnce = [&](std::uint32_t p) {
        return std::uint32_t{becomes[3][p >> 24]} << 24 |
               std::uint32_t{becomes[2][(p >> 16) & 0xff]} << 16 |
               std::uint32_t{becomes[1][(p >> 8) & 0xff]} << 8 | becomes[0][p & 0xff];
    };
    const auto width = static_cast<std::size_t>(area.w);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        const std::uint32_t* count = times.data() + static_cast<std::size_t>(y - area.y) * width;
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            std::uint32_t k = count[x - area.x];
            if (k == 0) continue;
            std::uint32_t p = row[x];
            for (; k > 0; --k) p = blendOnce(p);
            row[x] = p;
        }
    }
    return true;
}

bool blitsAsPictureBlend(Uint32 format) {
    constexpr int kWidth = 64;
    Surface target = row(format, kWidth);
    Surface picture = row(SDL_PIXELFORMAT_ARGB8888, kWidth);
    if (!target || !picture || !takes(*target->format)) return false;
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    // Colours and alphas over what lies under them, ends of each range among them.
    auto* under = static_cast<std::uint32_t*>(target->pixels);
    auto* over = static_cast<std::uint32_t*>(picture->pixels);
    std::vector<SDL_Color> colours;
    for (int i = 0; i < kWidth; ++i) {
        const auto v = [&](int k) { return static_cast<Uint8>((i * k + (i & 1) * 255) & 0xff); };
        colours.push_back({v(37), v(101), v(59), static_cast<Uint8>(1 + (i * 53) % 254)});
        under[i] = static_cast<std::uint32_t>(v(11)) << 24 |
                   static_cast<std::uint32_t>(v(91)) << 16 |
                   static_cast<std::uint32_t>(v(17)) << 8 | v(203);
        over[i] =
            SDL_MapRGBA(picture->format, colours[i].r, colours[i].g, colours[i].b, colours[i].a);
    }
    std::vector<std::uint32_t> expected(under, under + kWidth);
    for (int i = 0; i < kWidth; ++i) expected[i] = blitBlend(expected[i], colours[i]);
    SDL_Rect at{0, 0, kWidth, 1};
    if (SDL_BlitSurface(picture.get(), nullptr, target.get(), &at) != 0) return false;
    const std::uint32_t shown = target->format->Amask ? ~0u : 0x00ffffffu;
    for (int i = 0; i < kWidth; ++i) {
        if ((under[i] & shown) != (expected[i] & shown)) return false;
    }
    return true;
}

bool glyphBlend(SDL_Surface* surface, const std::uint8_t* coverage, int stride,
                const SDL_Rect& from, SDL_Point at, const SDL_Rect& clip, SDL_Color tint) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    SDL_Rect within;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    const SDL_Rect landed{at.x, at.y, from.w, from.h};
    if (!SDL_IntersectRect(&clip, &whole, &within) || !SDL_IntersectRect(&landed, &within, &within))
        return true;
    for (int y = within.y; y < within.y + within.h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        const std::uint8_t* source =
            coverage + static_cast<std::ptrdiff_t>(from.y + y - at.y) * stride + (from.x - at.x);
        if (tinted) {
            glyphRowTinted(row + within.x, source + within.x, within.w, tint);
            continue;
        }
        for (int x = within.x; x < within.x + within.w; ++x) row[x] = glyphPixel(row[x], source[x]);
    }
    return true;
}

bool blitsAsGlyphBlend(Uint32 format) {
    constexpr int kWidth = 64;
    const SDL_Color tints[] = {
        {255, 255, 255, 255}, {255, 255, 255, 140}, {30, 200, 90, 255}, {250, 120, 10, 77}};
    for (const SDL_Color& tint : tints) {
        Surface target = row(format, kWidth);
        Surface atlas = row(SDL_PIXELFORMAT_ARGB8888, kWidth);
        if (!target || !atlas || format != SDL_PIXELFORMAT_RGB888) return false;
        std::vector<std::uint8_t> coverage(kWidth);
        auto* under = static_cast<std::uint32_t*>(target->pixels);
        auto* glyph = static_cast<std::uint32_t*>(atlas->pixels);
        for (int i = 0; i < kWidth; ++i) {
            coverage[i] = static_cast<std::uint8_t>(i == 0 ? 0 : i == 1 ? 255 : (i * 67) & 0xff);
            glyph[i] = static_cast<std::uint32_t>(coverage[i]) << 24 | 0xffffffu;
            under[i] = static_cast<std::uint32_t>(i * 2654435761u);
        }
        const SDL_Rect part{0, 0, kWidth, 1};
        Surface copy = row(format, kWidth);
        if (!copy) return false;
        std::copy(under, under + kWidth, static_cast<std::uint32_t*>(copy->pixels));
        glyphBlend(copy.get(), coverage.data(), kWidth, part, {0, 0}, part, tint);
        SDL_SetSurfaceBlendMode(atlas.get(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(atlas.get(), tint.r, tint.g, tint.b);
        SDL_SetSurfaceAlphaMod(atlas.get(), tint.a);
        SDL_Rect to = part;
        if (SDL_BlitSurface(atlas.get(), nullptr, target.get(), &to) != 0) return false;
        if (!std::equal(under, under + kWidth, static_cast<std::uint32_t*>(copy->pixels)))
            return false;
    }
    return true;
}

// The colour taken premultiplied, the alpha not.
Blend blendOf(SDL_Color color, bool keepsAlpha) {
    return {0xffu - color.a,
            static_cast<std::uint32_t>(color.r) * color.a / 255,
            static_cast<std::uint32_t>(color.g) * color.a / 255,
            static_cast<std::uint32_t>(color.b) * color.a / 255,
            color.a,
            keepsAlpha ? 0xffu : 0u};
}

bool blendFill(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
               SDL_Color color) {
    if (!surface || !takes(*surface->format)) return false;
    const Blend k = blendOf(color, surface->format->Amask != 0);
    forEachRow(surface, rects, clip,
               [&](std::uint32_t* row, int width) { blendRow(row, width, k); });
    return true;
}

SDL_Color blendedOnto(SDL_Color under, SDL_Color over) {
    std::uint32_t pixel = 0xff000000u | static_cast<std::uint32_t>(under.r) << 16 |
                          static_cast<std::uint32_t>(under.g) << 8 | under.b;
    blendPixels(&pixel, 1, blendOf(over, true));
    return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
            static_cast<Uint8>(pixel), static_cast<Uint8>(pixel >> 24)};
}

bool opaqueFill(SDL_Surface* surface, std::span<const SDL_Rect> rects, const SDL_Rect& clip,
                SDL_Color color) {
    if (!surface || !takes(*surface->format)) return false;
    const Uint32 pixel = SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a);
    forEachRow(surface, rects, clip,
               [pixel](std::uint32_t* row, int width) { std::fill_n(row, width, pixel); });
    return true;
}

bool BlitCheck::passes(Uint32 format) {
    if (!last_ || last_->first != format) last_.emplace(format, check_(format));
    return last_->second;
}

}  // namespace flagtable
