#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <random>
#include <vector>

#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/triangle_blend.h"
#include "scenes/shapes.h"
#include "sdl/surface_pixels.h"

namespace flagtable {
namespace {

using testing::pixels;
using testing::Surface;

Surface noise(Uint32 format, unsigned seed) {
    return testing::noise(format, seed, 120, 90);
}

struct Triangles {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// The spinner's globe of lines, turned and placed as the painter hands it over.
Triangles globe(float degrees, SDL_Color colour) {
    const auto mesh = shapes::globeLines(54, 5);
    const Affine2D m =
        Affine2D::translation({60.3f, 44.8f}) * Affine2D::rotationScale(degrees, {0.7f, 0.7f});
    Triangles t;
    for (const Vec2& v : mesh->vertices) {
        const Vec2 p = m.apply(v);
        t.vertices.push_back({{p.x, 90 - p.y}, colour, {0, 0}});
    }
    t.indices.assign(mesh->indices.begin(), mesh->indices.end());
    return t;
}

// Slivers and large triangles crossing each other and the clip's edges.
Triangles scattered(SDL_Color colour, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-20, 140), y(-15, 105);
    Triangles t;
    for (int i = 0; i < 90; ++i) {
        t.vertices.push_back({{x(random), y(random)}, colour, {0, 0}});
        t.indices.push_back(i);
    }
    return t;
}

// The same small triangle many times over, more often than a byte counts.
Triangles stacked(SDL_Color colour, int times) {
    Triangles t;
    for (const SDL_FPoint p : {SDL_FPoint{30.5f, 20.2f}, {33.9f, 20.7f}, {31.2f, 24.8f}})
        t.vertices.push_back({p, colour, {0, 0}});
    for (int i = 0; i < times; ++i) t.indices.insert(t.indices.end(), {0, 1, 2});
    return t;
}

// To the bit what the software renderer gives for the same triangles, one
// blended over another, in both formats, clipped or not.
TEST(TriangleBlend, BlendsAsTheSoftwareRenderersTriangles) {
    const SDL_Color colours[] = {{255, 255, 255, 230}, {23, 51, 79, 128}, {250, 10, 200, 3}};
    const SDL_Rect clips[] = {{0, 0, 120, 90}, {13, 7, 71, 60}};
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        ASSERT_TRUE(blitsAsPictureBlend(format)) << "this SDL blits another way";
        for (const SDL_Color& c : colours) {
            for (const SDL_Rect& clip : clips) {
                for (const Triangles& t : {globe(0, c), globe(0.7f, c), globe(213, c),
                                           scattered(c, c.a), stacked(c, 300)}) {
                    Surface expected = noise(format, c.a), got = noise(format, c.a);
                    testing::Renderer renderer = testing::softwareRenderer(*expected);
                    ASSERT_TRUE(renderer) << SDL_GetError();
                    SDL_RenderSetClipRect(renderer.get(), &clip);
                    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
                    SDL_RenderGeometry(renderer.get(), nullptr, t.vertices.data(),
                                       static_cast<int>(t.vertices.size()), t.indices.data(),
                                       static_cast<int>(t.indices.size()));
                    SDL_RenderFlush(renderer.get());
                    TriangleBlend blend;
                    ASSERT_TRUE(blend.blend(got.get(), t.vertices, t.indices,
                                            {clip.x, clip.y, clip.w, clip.h}, c));
                    EXPECT_EQ(pixels(*got), pixels(*expected))
                        << SDL_GetPixelFormatName(format) << ", alpha " << int{c.a} << ", clip "
                        << clip.w << ", " << t.indices.size() / 3 << " triangles";
                }
            }
        }
    }
}

// Two triangles that the renderer takes for an upright rectangle it fills
// instead, with another blend: those are left to it, and nothing is drawn.
TEST(TriangleBlend, LeavesTheRenderersRectanglesToIt) {
    const SDL_Color c{255, 255, 255, 230};
    Triangles t;
    for (const SDL_FPoint p : {SDL_FPoint{10, 10}, {50, 10}, {50, 30}, {10, 30}, {70, 60}})
        t.vertices.push_back({p, c, {0, 0}});
    t.indices = {4, 1, 2, 0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(pairsMakeRectangles(t.vertices, t.indices));
    Surface got = noise(SDL_PIXELFORMAT_RGB888, 1);
    const std::vector<Uint32> before = pixels(*got);
    TriangleBlend blend;
    EXPECT_FALSE(blend.blend(got.get(), t.vertices, t.indices, {0, 0, 120, 90}, c));
    EXPECT_EQ(pixels(*got), before);
    t.indices = {4, 1, 2, 0, 1, 2, 4, 2, 3, 0, 2, 3};
    EXPECT_FALSE(pairsMakeRectangles(t.vertices, t.indices)) << "the halves apart";
}

}  // namespace
}  // namespace flagtable

#endif
