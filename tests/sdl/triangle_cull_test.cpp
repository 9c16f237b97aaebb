/*
 * Tests triangle culling in two ways. Random triangles are drawn by SDL's software renderer, once
 * from the full index list and once from the kept one, and the two pictures must match. A
 * hand-made mesh of nine corners then pins down exactly which indices stay for software drawing
 * and for other renderers.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/sdl/triangle_cull.h"

namespace flagtable {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// Triangles of every size, many under a pixel, some off the picture.
std::vector<SDL_Vertex> scatteredTriangles() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-20, 80), size(0, 3), large(0, 30);
    std::vector<SDL_Vertex> vertices;
    for (int i = 0; i < 3000; ++i) {
        const float x = place(random), y = place(random);
        const float reach = i % 10 == 0 ? large(random) : size(random);
        // The cast wraps at 256, so triangle 7 gets 259 - 256 = 3. As 37 is odd, 256 triangles in
        // a row differ in colour, and one wrongly dropped can show in the comparison.
        const auto colour = static_cast<Uint8>(i * 37);
        for (int k = 0; k < 3; ++k) {
            vertices.push_back({{x + reach * static_cast<float>(random() % 100) / 100,
                                 y + reach * static_cast<float>(random() % 100) / 100},
                                {colour, static_cast<Uint8>(255 - colour), 90, 255},
                                {0, 0}});
        }
    }
    return vertices;
}

std::vector<std::uint32_t> drawn(const std::vector<SDL_Vertex>& vertices,
                                 const std::vector<int>& indices, const SDL_Rect& clip) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
        SDL_CreateSoftwareRenderer(surface.get()), SDL_DestroyRenderer);
    SDL_RenderSetClipRect(renderer.get(), &clip);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer.get(), nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
    // SDL may queue draw calls; presenting carries them out before the pixels are read.
    SDL_RenderPresent(renderer.get());
    const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
    // Read as one block: a row is 64 * 4 = 256 bytes without padding. The copy is made before the
    // surface is freed.
    return {p, p + kWidth * kHeight};
}

// The software renderer draws the same pixels from the kept triangles alone.
TEST(TriangleCull, TheSoftwareRendererDrawsTheSameWithoutTheOthers) {
    const std::vector<SDL_Vertex> vertices = scatteredTriangles();
    std::vector<std::uint32_t> all(vertices.size());
    std::vector<int> allInts(vertices.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = allInts[i] = static_cast<int>(i);
    for (const PixelRect bounds : {PixelRect{0, 0, kWidth, kHeight}, PixelRect{10, 5, 20, 30}}) {
        std::vector<int> kept;
        keepDrawnTriangles(vertices, all, bounds, true, kept);
        // Of 9000 indices fewer than 4500 may stay; otherwise a cull that keeps everything would
        // pass the comparison below.
        EXPECT_LT(kept.size(), all.size() / 2) << "most are under a pixel or outside";
        const SDL_Rect clip{bounds.x, bounds.y, bounds.w, bounds.h};
        EXPECT_EQ(drawn(vertices, kept, clip), drawn(vertices, allInts, clip));
    }
}

TEST(TriangleCull, OtherRenderersKeepWhatTouchesTheBoundsAndBadIndicesGo) {
    const std::vector<SDL_Vertex> vertices = {
        {{1.2f, 1.2f}, {}, {}}, {{1.4f, 1.3f}, {}, {}}, {{1.3f, 1.5f}, {}, {}},  // tiny, inside
        {{90, 90}, {}, {}},     {{95, 90}, {}, {}},     {{90, 95}, {}, {}},      // outside
        {{-5, -5}, {}, {}},     {{-0.5f, -5}, {}, {}},  {{-5, -0.5f}, {}, {}},   // at the edge
    };
    // The last triple names vertex 99 of nine, so that triangle must go although 0 and 1 are
    // valid.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 99};
    std::vector<int> kept;
    keepDrawnTriangles(vertices, indices, {0, 0, kWidth, kHeight}, false, kept);
    // Triangle 6, 7, 8 ends at -0.5, half a pixel short of the bounds, and is still expected.
    EXPECT_EQ(kept, (std::vector<int>{0, 1, 2, 6, 7, 8}));
    // `kept` still holds six indices here, so an empty result also shows that the call replaces
    // old content.
    keepDrawnTriangles(vertices, indices, {0, 0, kWidth, kHeight}, true, kept);
    EXPECT_TRUE(kept.empty()) << "none covers a whole pixel's column and row in software";
}

}  // namespace
}  // namespace flagtable

#endif
