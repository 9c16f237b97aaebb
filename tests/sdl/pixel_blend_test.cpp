#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/sdl/pixel_blend.h"

namespace flagtable {
namespace {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

Surface noise(Uint32 format, unsigned seed) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, 97, 61, 32, format), SDL_FreeSurface);
    std::mt19937 random(seed);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) row[x] = static_cast<Uint32>(random());
    }
    return s;
}

std::vector<Uint32> pixels(const SDL_Surface& s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s.h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        out.insert(out.end(), row, row + s.w);
    }
    return out;
}

// To the bit what the software renderer's blended fill gives, in both formats,
// at every kind of alpha, clipped.
TEST(PixelBlend, BlendsAsTheSoftwareRenderersFill) {
    const std::vector<SDL_Rect> rects{{-5, 3, 40, 20}, {30, 30, 90, 40}, {10, 50, 1, 1}};
    const SDL_Rect clip{2, 1, 80, 55};
    const SDL_Color colours[] = {
        {255, 255, 255, 1}, {23, 51, 79, 128}, {250, 10, 200, 254}, {0, 0, 0, 77}, {255, 0, 0, 0}};
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const SDL_Color& c : colours) {
            Surface expected = noise(format, c.a);
            Surface got = noise(format, c.a);
            std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
                SDL_CreateSoftwareRenderer(expected.get()), SDL_DestroyRenderer);
            ASSERT_TRUE(renderer) << SDL_GetError();
            SDL_RenderSetClipRect(renderer.get(), &clip);
            SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
            SDL_RenderFillRects(renderer.get(), rects.data(), static_cast<int>(rects.size()));
            SDL_RenderFlush(renderer.get());
            ASSERT_TRUE(blendFill(got.get(), rects, clip, c));
            EXPECT_EQ(pixels(*got), pixels(*expected))
                << SDL_GetPixelFormatName(format) << ", alpha " << int{c.a};
        }
    }
    // Other formats are the renderer's to blend.
    Surface other(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888),
                  SDL_FreeSurface);
    EXPECT_FALSE(blendFill(other.get(), rects, clip, colours[1]));
}

}  // namespace
}  // namespace flagtable

#endif
