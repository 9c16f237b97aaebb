#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include "platform/sdl/mesh_overlap.h"
#include "platform/ui.h"
#include "scenes/shapes.h"

namespace flagtable {
namespace {

Mesh2D mesh(std::vector<Vec2> vertices, std::vector<std::uint32_t> indices) {
    Mesh2D m;
    m.vertices = std::move(vertices);
    m.indices = std::move(indices);
    return m;
}

TEST(MeshOverlap, OnlyAreaCoveredTwiceCounts) {
    struct Case {
        const char* what;
        Mesh2D mesh;
        bool overlapping;
    };
    const Case cases[] = {
        {"a square of two triangles", mesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3}),
         false},
        {"the same triangle twice", mesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2, 2, 1, 0}), true},
        {"touching at a corner",
         mesh({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {0, 1, 2, 0, 3, 4}), false},
        {"crossing bars",
         mesh({{-2, -0.1f}, {2, -0.1f}, {2, 0.1f}, {-0.1f, -2}, {0.1f, -2}, {0.1f, 2}},
              {0, 1, 2, 3, 4, 5}),
         true},
        {"one inside another",
         mesh({{0, 0}, {10, 0}, {0, 10}, {1, 1}, {2, 1}, {1, 2}}, {0, 1, 2, 3, 4, 5}), true},
        {"a flat triangle on another",
         mesh({{0, 0}, {1, 0}, {0, 1}, {0.2f, 0.2f}}, {0, 1, 2, 0, 3, 3}), false},
        {"an index past the vertices", mesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2, 0, 1, 9}), false},
        {"a disc", *shapes::disc(10), false},
        {"a ring", *shapes::ring(8, 10), false},
        {"a frame", *shapes::frame(20, 10, 2), false},
        {"a globe's lines", *shapes::globeLines(50, 5), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trianglesOverlap(c.mesh), c.overlapping) << c.what;
        // Spread over steps of a triangle, the search ends with the same answer.
        OverlapSearch search;
        int steps = 0;
        for (; !search.done() && steps <= 1000; ++steps) search.advance(c.mesh, 1);
        ASSERT_TRUE(search.done()) << c.what;
        EXPECT_EQ(search.overlapping(), c.overlapping) << c.what;
        if (!c.overlapping) {
            EXPECT_GE(steps, static_cast<int>(c.mesh.indices.size() / 3) - 2) << c.what;
        }
        // Begun in steps, then finished at once (a frame that needs the answer).
        OverlapSearch begun;
        for (int step = 0; step < 3; ++step) begun.advance(c.mesh, 1);
        begun.advance(c.mesh, SIZE_MAX);
        ASSERT_TRUE(begun.done()) << c.what;
        EXPECT_EQ(begun.overlapping(), c.overlapping) << c.what;
    }
}

}  // namespace
}  // namespace flagtable

#endif
