/*
 * Tests the search for area that two triangles of one mesh both cover, and MeshPictures, which can
 * run that search ahead of need. Small made shapes fix what counts as an overlap, then the same
 * search goes over the whole world map, and last come shapes announced with searchAhead and asked
 * about with overlapping. The map test reads the map from the source assets and fails without it.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include "platform/sdl/mesh_overlap.h"
#include "platform/sdl/mesh_pictures.h"
#include "platform/ui.h"
#include "scenes/shapes.h"
#include "scenes/world_map.h"

#include <memory>
#include <string>
#include <vector>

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
    // Shared edges and corners have no area. The repeated triangle is listed in the other
    // direction, which must not hide it. The flat one, 0 3 3, has no area and the last index 9 has
    // no vertex, so neither triangle counts.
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

// The globe's land and continents are marked apart on the strength of this:
// every shape of the map together, the land beyond the countries with them.
TEST(MeshOverlap, TheMapsShapesLieApart) {
    std::string error;
    const auto map =
        readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    ASSERT_TRUE(map) << error;
    Mesh2D land;
    const auto add = [&](const std::vector<float>& vertices,
                         const std::vector<std::uint16_t>& indices) {
        // Each shape's indices start at 0, so they move up by the number of vertices already
        // there. The sum is kept in 32 bits, as the whole map may hold more vertices than 16 bits
        // can number.
        const auto first = static_cast<std::uint32_t>(land.vertices.size());
        for (std::size_t k = 0; k + 1 < vertices.size(); k += 2)
            land.vertices.push_back({vertices[k], vertices[k + 1]});
        for (const auto index : indices) land.indices.push_back(first + index);
    };
    for (const auto& shape : map->background) add(shape.vertices, shape.indices);
    for (const auto& country : map->countries) add(country.vertices, country.indices);
    // Guards the next check: an almost empty map would show no overlap either.
    EXPECT_GT(land.indices.size() / 3, 30000u);
    EXPECT_FALSE(trianglesOverlap(land));
    // A country's shape twice over would be found.
    add(map->countries[7].vertices, map->countries[7].indices);
    EXPECT_TRUE(trianglesOverlap(land));
}

// Searched on a worker while the shape is drawn opaque, and asked for when
// it fades: the same answers as a search at once.
TEST(MeshPictures, ShapesSearchedAheadAnswerAsThoseSearchedAtOnce) {
    MeshPictures pictures(nullptr);
    const auto lines = shapes::globeLines(50, 5), disc = shapes::disc(10);
    for (const auto& shape : {lines, disc}) EXPECT_TRUE(pictures.searchAhead(shape));
    EXPECT_FALSE(pictures.searchAhead(lines)) << "drawn again, not searched again";
    // Nothing here waits for the worker, so the answer must be right whether or not its search has
    // ended.
    EXPECT_TRUE(pictures.overlapping(*lines));
    EXPECT_FALSE(pictures.overlapping(*disc));
    EXPECT_FALSE(pictures.overlapping(*disc)) << "asked again";
    EXPECT_FALSE(pictures.searchAhead(disc)) << "known";
    EXPECT_TRUE(pictures.overlapping(*shapes::globeLines(40, 4))) << "never searched ahead";
    // Taken at its word: a shape known apart is not searched.
    auto apart = std::make_shared<Mesh2D>(*shapes::globeLines(30, 3));
    // The globe lines asked about above do overlap, so the false expected below comes from this
    // mark and not from the shape.
    apart->trianglesApart = true;
    EXPECT_FALSE(pictures.searchAhead(apart));
    EXPECT_FALSE(pictures.overlapping(*apart));
}

}  // namespace
}  // namespace flagtable

#endif
