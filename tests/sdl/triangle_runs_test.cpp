#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/triangle_runs.h"
#include "platform/ui.h"
#include "scenes/shapes.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr SDL_Color kGrey{107, 120, 117, 255};
constexpr Uint32 kOcean = 0xff17334f;

using Picture = std::vector<std::uint32_t>;

// A software renderer over a picture of ocean, clipped to `clip`.
class Target {
  public:
    explicit Target(const SDL_Rect& clip)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888),
                   SDL_FreeSurface),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr,
                    SDL_DestroyRenderer) {
        if (!renderer_) return;
        SDL_FillRect(surface_.get(), nullptr, kOcean);
        SDL_RenderSetClipRect(renderer_.get(), &clip);
    }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    Picture picture() {
        SDL_RenderPresent(renderer_.get());
        const auto* p = static_cast<const std::uint32_t*>(surface_->pixels);
        return {p, p + kWidth * kHeight};
    }

  private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface_;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer_;
};

// A shape as the painter hands it over: local corners and where they go.
struct Shape {
    std::vector<Vec2> vertices;
    Affine2D toScreen;  // to pixels from the bottom-left
    std::vector<std::uint32_t> indices;
    SDL_Color colour = kGrey;

    // As the painter hands them to the renderer.
    std::vector<SDL_Vertex> onScreen() const {
        std::vector<SDL_Vertex> out;
        for (const Vec2& v : vertices) {
            const Vec2 p = toScreen.apply(v);
            out.push_back({{p.x, static_cast<float>(kHeight) - p.y}, colour, {}});
        }
        return out;
    }
};

Shape fromMesh(const Mesh2D& mesh, float scale, Vec2 origin, SDL_Color colour) {
    return {mesh.vertices, {scale, 0, 0, scale, origin.x, origin.y}, mesh.indices, colour};
}

// Slivers, tiny and large triangles of both windings, some far off the picture.
Shape scattered() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-60, 380), reach(0, 4), large(0, 400);
    Shape shape;
    for (int i = 0; i < 4000; ++i) {
        const float x = place(random), y = place(random) * 0.6f;
        const float size = i % 20 == 0 ? large(random) : reach(random);
        for (int k = 0; k < 3; ++k) {
            const float dx = size * static_cast<float>(random() % 200) / 100 - size;
            const float dy = size * static_cast<float>(random() % 200) / 100 - size;
            shape.indices.push_back(static_cast<std::uint32_t>(shape.vertices.size()));
            shape.vertices.push_back({x + dx, y + dy});
        }
    }
    return shape;
}

// Small right-angled triangles across the edges of `clip`, their square
// corner and legs facing it, each a group of its own (the same triangle a
// group's count of times): a group a pixel too far in or out of view is a
// triangle's pixels lost.
Shape acrossTheEdges(const SDL_Rect& clip) {
    Shape shape;
    shape.toScreen = {1, 0, 0, 1, 0, 0};
    // `at` from the top-left, as the clip; legs `away` from it.
    const auto add = [&shape](Vec2 at, Vec2 away) {
        const auto first = static_cast<std::uint32_t>(shape.vertices.size());
        for (const Vec2 c : {Vec2{0, 0}, Vec2{away.x, 0}, Vec2{0, away.y}})
            shape.vertices.push_back({at.x + c.x, static_cast<float>(kHeight) - (at.y + c.y)});
        for (std::size_t k = 0; k < TriangleRuns::kGroupTriangles; ++k)
            shape.indices.insert(shape.indices.end(), {first, first + 1, first + 2});
    };
    const auto left = static_cast<float>(clip.x), right = static_cast<float>(clip.x + clip.w);
    const auto top = static_cast<float>(clip.y), bottom = static_cast<float>(clip.y + clip.h);
    int step = 0;
    for (float off = -3; off <= 3; off += 0.25f, ++step) {
        const float size = 2 + 0.5f * static_cast<float>(step % 5);
        const float along = 10 + 3 * static_cast<float>(step);
        add({left + off, top + along}, {-size, size});
        add({right + off, top + along}, {size, size});
        add({left + along, top + off}, {size, -size});
        add({left + along, bottom + off}, {size, size});
    }
    return shape;
}

// The land of the committed world map at a scale, `at` (map units) in the middle.
Shape land(float scale, Vec2 at) {
    std::string error;
    static const auto map =
        readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    EXPECT_TRUE(map) << error;
    Mesh2D mesh;
    if (!map) return {};
    const auto append = [&mesh](const std::vector<float>& v, const std::vector<std::uint16_t>& i) {
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) mesh.vertices.push_back({v[k], v[k + 1]});
        for (const auto index : i) mesh.indices.push_back(first + index);
    };
    for (const auto& shape : map->background) append(shape.vertices, shape.indices);
    for (const auto& country : map->countries) append(country.vertices, country.indices);
    return fromMesh(mesh, scale, {kWidth / 2.0f - at.x * scale, kHeight / 2.0f - at.y * scale},
                    kGrey);
}

Picture drawnByTriangles(const Shape& shape, const SDL_Rect& clip, SDL_BlendMode mode) {
    Target target(clip);
    const std::vector<SDL_Vertex> vertices = shape.onScreen();
    const std::vector<int> indices(shape.indices.begin(), shape.indices.end());
    SDL_SetRenderDrawBlendMode(target.renderer(), mode);
    SDL_RenderGeometry(target.renderer(), nullptr, vertices.data(),
                       static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    return target.picture();
}

struct Drawn {
    Picture picture;
    int area = 0;  // of the runs, counted twice where they overlap
    std::size_t groups = 0, groupsInView = 0;
};

Drawn drawnByRuns(const Shape& shape, const SDL_Rect& clip, SDL_BlendMode mode) {
    std::vector<std::uint32_t> indices = shape.indices;
    // A triangle past the vertices is none.
    indices.insert(indices.end(), {0, 1, 1u << 30});
    std::vector<TriangleRuns::GroupExtent> extents(TriangleRuns::groupsOf(indices));
    const PixelRect bounds{clip.x, clip.y, clip.w, clip.h};
    const TriangleRuns::Placed placed{shape.vertices, indices, shape.toScreen, kHeight};
    TriangleRuns runs;
    // Measured as they are marked, then marked again from what was measured.
    runs.start(bounds);
    const std::size_t inViewMeasuring = runs.mark(placed, extents, true, 0, extents.size());
    runs.start(bounds);
    Drawn drawn;
    drawn.groups = extents.size();
    drawn.groupsInView = runs.mark(placed, extents, false, 0, extents.size());
    EXPECT_EQ(drawn.groupsInView, inViewMeasuring);
    const std::vector<SDL_Rect>& rects = runs.collect();
    for (const SDL_Rect& r : rects) drawn.area += r.w * r.h;
    Target target(clip);
    const SDL_Color c = shape.colour;
    SDL_SetRenderDrawBlendMode(target.renderer(), mode);
    SDL_SetRenderDrawColor(target.renderer(), c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(target.renderer(), rects.data(), static_cast<int>(rects.size()));
    drawn.picture = target.picture();
    return drawn;
}

int differing(const Picture& a, const Picture& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

int largestChannelDifference(const Picture& a, const Picture& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int d =
                static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff);
            largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

int changed(const Picture& picture) {
    return static_cast<int>(
        std::count_if(picture.begin(), picture.end(), [](std::uint32_t p) { return p != kOcean; }));
}

// Filled opaque, the runs are the pixels the renderer's triangles give, each
// once, though the groups of triangles off the bounds are passed over.
TEST(TriangleRuns, CoverTheSoftwareRenderersPixelsOnce) {
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    struct Case {
        const char* what;
        std::function<Shape()> shape;
        SDL_Rect clip;
        double mostGroupsInView = 1;  // a share of them
        int leastDrawn = kWidth * 4;
    };
    const Case cases[] = {
        {"scattered", scattered, whole},
        {"scattered, clipped", scattered, {37, 21, 150, 97}},
        {"the world",
         [] {
             return land(0.44f, {0, 0});
         },
         whole},
        {"a continent",
         [] {
             return land(3.1f, {20, -10});
         },
         whole},
        {"a country",
         [] {
             return land(24, {35, 40});
         },
         {5, 60, 300, 100},
         0.1},
        {"across the bounds' edges",
         [] {
             return acrossTheEdges({40, 30, 200, 100});
         },
         {40, 30, 200, 100},
         1,
         30},
    };
    for (const Case& c : cases) {
        const Shape shape = c.shape();
        const Picture expected = drawnByTriangles(shape, c.clip, SDL_BLENDMODE_NONE);
        if (expected.empty()) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
        const Drawn got = drawnByRuns(shape, c.clip, SDL_BLENDMODE_NONE);
        EXPECT_GE(changed(expected), c.leastDrawn) << c.what << ": too little drawn to tell";
        EXPECT_EQ(differing(got.picture, expected), 0) << c.what;
        EXPECT_EQ(got.area, changed(got.picture)) << c.what << ": runs overlap";
        EXPECT_LE(static_cast<double>(got.groupsInView), c.mostGroupsInView * got.groups) << c.what;
    }
}

// Blended, a shape whose triangles do not overlap looks as its triangles do.
TEST(TriangleRuns, BlendALikeTheTriangles) {
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    for (const float scale : {1.0f, 1.7f}) {
        const Shape shape =
            fromMesh(*shapes::disc(48, 40), scale, {150.3f, 90.6f}, {250, 200, 60, 110});
        const Picture expected = drawnByTriangles(shape, whole, SDL_BLENDMODE_BLEND);
        if (expected.empty()) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
        const Picture got = drawnByRuns(shape, whole, SDL_BLENDMODE_BLEND).picture;
        EXPECT_GT(changed(expected), 5000);
        EXPECT_EQ(changed(got), changed(expected)) << "scale " << scale;
        // A blended fill rounds apart from a blended blit by up to 2.
        EXPECT_LE(largestChannelDifference(got, expected), 2) << "scale " << scale;
    }
}

}  // namespace
}  // namespace flagtable

#endif
