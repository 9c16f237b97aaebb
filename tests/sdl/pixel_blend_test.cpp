/*
 * Compares the fills and the glyph blend with SDL's software renderer, bit for bit. Both sides
 * start from the same noise, made from one format and seed; the renderer draws on one copy, the
 * function under test on the other, and then all pixels are compared. The functions return false
 * for a format they do not handle.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/sdl/pixel_blend.h"
#include "sdl/surface_pixels.h"

namespace flagtable {
namespace {

using testing::pixels;
using testing::Surface;

Surface noise(Uint32 format, unsigned seed) {
    return testing::noise(format, seed, 97, 61);
}

// What the software renderer's fill of `rects` in `mode` gives over a noise
// picture, clipped.
Surface filledByTheRenderer(Uint32 format, unsigned seed, const std::vector<SDL_Rect>& rects,
                            const SDL_Rect& clip, SDL_Color c, SDL_BlendMode mode) {
    // The renderer draws straight into this surface, so the surface is declared first and outlives
    // it.
    Surface expected = noise(format, seed);
    testing::Renderer renderer = testing::softwareRenderer(*expected);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // and the unfilled noise returned.
    EXPECT_TRUE(renderer) << SDL_GetError();
    if (!renderer) return expected;
    SDL_RenderSetClipRect(renderer.get(), &clip);
    SDL_SetRenderDrawBlendMode(renderer.get(), mode);
    SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(renderer.get(), rects.data(), static_cast<int>(rects.size()));
    // SDL may queue the drawing; without the flush the surface could be read before the fill has
    // reached it.
    SDL_RenderFlush(renderer.get());
    return expected;
}

// To the bit what the software renderer's fill gives, blended at every kind
// of alpha and opaque, in both formats, clipped.
TEST(PixelBlend, FillsAsTheSoftwareRenderersFill) {
    // The first covers x from -5 to 34 and is cut to start at 2; the second runs past the clip's
    // right and bottom edges; the third is a single pixel. None overlaps another.
    const std::vector<SDL_Rect> rects{{-5, 3, 40, 20}, {30, 30, 90, 40}, {10, 50, 1, 1}};
    const SDL_Rect clip{2, 1, 80, 55};
    const SDL_Color colours[] = {{255, 255, 255, 1}, {23, 51, 79, 128}, {250, 10, 200, 254},
                                 {0, 0, 0, 77},      {255, 0, 0, 0},    {107, 120, 117, 255}};
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const SDL_Color& c : colours) {
            // Alpha 255 goes to opaqueFill and is held against an unblended fill; all other
            // alphas, 0 included, go to blendFill.
            const bool opaque = c.a == 255;
            const Surface expected = filledByTheRenderer(
                format, c.a, rects, clip, c, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            Surface got = noise(format, c.a);
            ASSERT_TRUE(opaque ? opaqueFill(got.get(), rects, clip, c)
                               : blendFill(got.get(), rects, clip, c));
            EXPECT_EQ(pixels(*got), pixels(*expected))
                << SDL_GetPixelFormatName(format) << ", alpha " << int{c.a};
        }
    }
    // Other formats are the renderer's to fill.
    Surface other(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888),
                  SDL_FreeSurface);
    EXPECT_FALSE(blendFill(other.get(), rects, clip, colours[1]));
    EXPECT_FALSE(opaqueFill(other.get(), rects, clip, colours[5]));
}

// To the bit what the software renderer gives for parts of a glyph atlas's
// texture copied at their size, plain or tinted, faded or not, clipped.
TEST(PixelBlend, BlendsGlyphsAsTheSoftwareRenderersTintedAtlas) {
    ASSERT_TRUE(blitsAsGlyphBlend(SDL_PIXELFORMAT_RGB888)) << "this SDL blits another way";
    constexpr int kAtlas = 48;
    std::mt19937 random(5);
    std::vector<std::uint8_t> coverage(kAtlas * kAtlas);
    for (auto& c : coverage) {
        // About a quarter of the coverage is 0 and a quarter 255, so the two ends come up often;
        // the fixed seed gives the same atlas on every run.
        const auto v = random() % 4;
        c = static_cast<std::uint8_t>(v == 0 ? 0 : v == 1 ? 255 : random());
    }
    std::vector<Uint32> texels(coverage.size());
    // White with the coverage as alpha, so 0x80 becomes 0x80ffffff and the texture's colour mod
    // turns the white into the tint.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        texels[i] = static_cast<Uint32>(coverage[i]) << 24 | 0xffffffu;
    const SDL_Rect clip{2, 1, 80, 55};
    const SDL_Color tints[] = {
        {255, 255, 255, 255}, {255, 255, 255, 90}, {200, 30, 60, 255}, {12, 250, 99, 201}};
    const SDL_Rect parts[] = {{0, 0, 30, 20}, {17, 9, 31, 39}};
    // The first part, 30 by 20, placed at (-6, 40) keeps x 2 to 23 and y 40 to 55 of the clip.
    // Both parts overlap at (10, 10), so the two sides must draw in the same order.
    const SDL_Point places[] = {{10, 10}, {-6, 40}, {70, -3}};
    for (const SDL_Color& tint : tints) {
        Surface expected = noise(SDL_PIXELFORMAT_RGB888, tint.a);
        Surface got = noise(SDL_PIXELFORMAT_RGB888, tint.a);
        testing::Renderer renderer = testing::softwareRenderer(*expected);
        ASSERT_TRUE(renderer) << SDL_GetError();
        // Declared after the renderer so that it goes first: destroying an SDL renderer frees its
        // textures too.
        std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> atlas(
            SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              kAtlas, kAtlas),
            SDL_DestroyTexture);
        SDL_UpdateTexture(atlas.get(), nullptr, texels.data(), kAtlas * 4);
        SDL_SetTextureBlendMode(atlas.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(atlas.get(), tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(atlas.get(), tint.a);
        SDL_RenderSetClipRect(renderer.get(), &clip);
        for (const SDL_Rect& part : parts) {
            for (const SDL_Point& at : places) {
                const SDL_Rect to{at.x, at.y, part.w, part.h};
                SDL_RenderCopy(renderer.get(), atlas.get(), &part, &to);
                ASSERT_TRUE(glyphBlend(got.get(), coverage.data(), kAtlas, part, at, clip, tint));
            }
        }
        SDL_RenderFlush(renderer.get());
        EXPECT_EQ(pixels(*got), pixels(*expected)) << "tint " << int{tint.r} << "," << int{tint.g}
                                                   << "," << int{tint.b} << "," << int{tint.a};
    }
    Surface other = noise(SDL_PIXELFORMAT_ARGB8888, 1);
    EXPECT_FALSE(glyphBlend(other.get(), coverage.data(), kAtlas, parts[0], {0, 0}, clip, tints[0]))
        << "another format";
}

}  // namespace
}  // namespace flagtable

#endif
