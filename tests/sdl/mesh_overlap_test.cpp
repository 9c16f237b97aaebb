#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include "platform/sdl/mesh_overlap.h"
#include "platform/sdl/mesh_pictures.h"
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
    for (const Case& c : cases) EXPECT_EQ(trianglesOverlap(c.mesh), c.overlapping) << c.what;
}

// Searched on a worker while the shape is drawn opaque, and asked for when
// it fades: the same answers as a search at once.
TEST(MeshPictures, ShapesSearchedAheadAnswerAsThoseSearchedAtOnce) {
    MeshPictures pictures(nullptr);
    const auto lines = shapes::globeLines(50, 5), disc = shapes::disc(10);
    for (const auto& shape : {lines, disc}) EXPECT_TRUE(pictures.searchAhead(shape));
    EXPECT_FALSE(pictures.searchAhead(lines)) << "drawn again, not searched again";
    EXPECT_TRUE(pictures.overlapping(*lines));
    EXPECT_FALSE(pictures.overlapping(*disc));
    EXPECT_FALSE(pictures.overlapping(*disc)) << "asked again";
    EXPECT_FALSE(pictures.searchAhead(disc)) << "known";
    EXPECT_TRUE(pictures.overlapping(*shapes::globeLines(40, 4))) << "never searched ahead";
}

}  // namespace
}  // namespace flagtable

#endif
