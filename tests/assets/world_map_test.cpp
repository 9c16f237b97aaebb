/*
 * Tests the world map in two ways: the committed file must describe the countries of kCountryTable
 * with usable shapes, and the reader must refuse damaged copies of it with a fitting message. The
 * asset tests share one parsed map from committedMap() and examine it with small geometry helpers.
 * The reader tests work on raw bytes instead: they copy the file, damage the copy at offsets
 * computed by Layout, usually reseal its header, and parse it. Layout and reseal() repeat the file
 * format by hand, so a change of format has to be made here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "localization/country_table.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

const std::string kPath = std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map";

// A file that cannot be opened yields an empty vector, not an error, so callers assert a minimum
// size before they index into the result.
std::vector<std::uint8_t> fileBytes() {
    std::ifstream in(kPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is parsed once, on the first call, and the tests share the result. A load failure is
// therefore recorded only in the test that happens to call first; later callers get the same empty
// map.
const WorldMap& committedMap() {
    static const WorldMap map = [] {
        std::string error;
        auto loaded = readWorldMap(kPath, error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : WorldMap{};
    }();
    return map;
}

// Coordinates are stored flat as x, y, x, y, so i counts points, not floats: point 2 is v[4],
// v[5].
MapPoint vertex(const std::vector<float>& v, std::size_t i) {
    return {v[2 * i], v[2 * i + 1]};
}

// Twice the signed area of the triangle o, a, b, positive when it runs counter-clockwise with y
// up. For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1. The products are taken in double to keep
// the sign reliable for small triangles.
double cross(MapPoint o, MapPoint a, MapPoint b) {
    return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

// The point is inside when it lies on the same side of all three edges. Both signs are accepted,
// so the winding of the triangle does not matter, and a zero counts as inside, so edges and
// corners belong to the triangle.
bool inTriangle(MapPoint p, MapPoint a, MapPoint b, MapPoint c) {
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// Tries the triangles one by one and relies on the index count being a multiple of 3, which the
// mesh test below checks.
bool covers(const MapCountry& c, MapPoint p) {
    for (std::size_t t = 0; t < c.indices.size(); t += 3) {
        if (inTriangle(p, vertex(c.vertices, c.indices[t]), vertex(c.vertices, c.indices[t + 1]),
                       vertex(c.vertices, c.indices[t + 2])))
            return true;
    }
    return false;
}

// Distance from p to the rectangle, 0 inside.
double outside(MapPoint p, MapPoint min, MapPoint max) {
    // On each axis at most one of the two differences is positive, and 0 wins when the point is
    // between the sides. For a rectangle from (0,0) to (2,2) and the point (5,6), dx is 3, dy is 4
    // and the distance 5.
    const double dx = std::max({0.0, double(min.x - p.x), double(p.x - max.x)});
    const double dy = std::max({0.0, double(min.y - p.y), double(p.y - max.y)});
    return std::hypot(dx, dy);
}

TEST(WorldMapAsset, EveryCountryOfTheTableHasExactlyOneShape) {
    const WorldMap& map = committedMap();
    ASSERT_EQ(map.countries.size(), kCountryCount);
    std::map<std::string, int> seen;
    for (const auto& c : map.countries) ++seen[c.key];
    // Equal totals alone would let a duplicate hide a missing country. The lookup inserts 0 for a
    // key that was not seen, so a missing country shows as 0 and a duplicate as 2 or more.
    for (const auto& row : kCountryTable) EXPECT_EQ(seen[std::string(row.key)], 1) << row.key;
}

TEST(WorldMapAsset, MeshesAreValidAndInsideTheirBounds) {
    const WorldMap& map = committedMap();
    for (const auto& c : map.countries) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(c.vertices.size() % 2, 0u);
        const std::size_t n = c.vertices.size() / 2;
        ASSERT_GE(n, 3u);
        ASSERT_GT(c.indices.size(), 0u);
        ASSERT_EQ(c.indices.size() % 3, 0u);
        double area = 0;
        for (std::size_t t = 0; t < c.indices.size(); t += 3) {
            // These must be assertions that stop the test, because the lines after them read the
            // vertices through these indices.
            ASSERT_LT(c.indices[t], n);
            ASSERT_LT(c.indices[t + 1], n);
            ASSERT_LT(c.indices[t + 2], n);
            // The absolute value keeps triangles of opposite winding from cancelling out. The sum
            // is twice the real area, which is enough to tell a shape from a line.
            area += std::abs(cross(vertex(c.vertices, c.indices[t]),
                                   vertex(c.vertices, c.indices[t + 1]),
                                   vertex(c.vertices, c.indices[t + 2])));
        }
        EXPECT_GT(area, 0);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(outside(vertex(c.vertices, i), c.boundsMin, c.boundsMax), 0) << i;
        }
        // A rectangle lies within another when two opposite corners do, so checking the minimum
        // and maximum is sufficient.
        EXPECT_EQ(outside(c.focusMin, c.boundsMin, c.boundsMax), 0);
        EXPECT_EQ(outside(c.focusMax, c.boundsMin, c.boundsMax), 0);
        EXPECT_EQ(outside(c.boundsMin, map.worldMin, map.worldMax), 0);
        EXPECT_EQ(outside(c.boundsMax, map.worldMin, map.worldMax), 0);
    }
}

TEST(WorldMapAsset, CapitalsLieInTheirRectanglesAndMatchTheirCoordinates) {
    const WorldMap& map = committedMap();
    // 0.05 map units is about 3 km: simplified coasts and the coarse shapes
    // of the smallest states may leave a capital just outside.
    constexpr double kSlack = 0.05;
    for (const auto& c : map.countries) {
        SCOPED_TRACE(c.key);
        EXPECT_LE(outside(c.capital, c.focusMin, c.focusMax), kSlack);
        // project() takes latitude first, then longitude. The tolerance is much tighter than
        // kSlack because this compares the same place computed twice, not a place with a
        // simplified outline.
        const MapPoint p = map.project(c.capitalLatitude, c.capitalLongitude);
        EXPECT_NEAR(p.x, c.capital.x, 1e-3);
        EXPECT_NEAR(p.y, c.capital.y, 1e-3);
    }
}

TEST(WorldMapAsset, ProjectionPutsKnownPlacesWhereExpected) {
    const WorldMap& map = committedMap();
    const MapPoint helsinki = map.find("Finland")->capital;
    const MapPoint santiago = map.find("Chile")->capital;
    const MapPoint wellington = map.find("New Zealand")->capital;
    EXPECT_GT(helsinki.y, 0);  // north is up
    EXPECT_LT(santiago.y, 0);
    EXPECT_LT(santiago.x, helsinki.x);  // west is left
    EXPECT_GT(wellington.x, helsinki.x);
    // Together with the next line this fixes the x range at -360 to 360. The y range is centred on
    // 0 too, so the sign of y tells north from south in the checks above.
    EXPECT_NEAR(map.worldMax.x - map.worldMin.x, 720, 1e-3);
    EXPECT_NEAR(map.worldMin.x + map.worldMax.x, 0, 1e-3);
    EXPECT_NEAR(map.worldMin.y + map.worldMax.y, 0, 1e-3);
}

TEST(WorldMapAsset, EveryContinentHasAtLeastTwoCountries) {
    std::array<int, kContinentCount> count{};
    // The continent's numeric value is the array index, so the enumerators have to run from 0 to
    // kContinentCount - 1.
    for (const auto& c : committedMap().countries) ++count[static_cast<std::size_t>(c.continent)];
    for (std::size_t i = 0; i < kContinentCount; ++i) EXPECT_GE(count[i], 2) << "continent " << i;
}

TEST(WorldMapAsset, ContinentsFollowTheDocumentedChoices) {
    struct Case {
        const char* key;
        Continent continent;
    };
    // A country has a single continent value, so those that span two or lie on a border need a
    // fixed choice. These cases pin such choices, with a few plain ones among them.
    const Case cases[] = {
        {"France", Continent::Europe},       {"Cyprus", Continent::Europe},
        {"Russia", Continent::Asia},         {"Turkey", Continent::Asia},
        {"East Timor", Continent::Asia},     {"Georgia", Continent::Asia},
        {"Egypt", Continent::Africa},        {"Brazil", Continent::SouthAmerica},
        {"Panama", Continent::NorthAmerica}, {"Trinidad And Tobago", Continent::NorthAmerica},
        {"Tuvalu", Continent::Oceania},      {"Papua New Guinea", Continent::Oceania},
    };
    const WorldMap& map = committedMap();
    for (const auto& c : cases) {
        const MapCountry* country = map.find(c.key);
        ASSERT_NE(country, nullptr) << c.key;
        EXPECT_EQ(country->continent, c.continent) << c.key;
    }
}

TEST(WorldMapAsset, EnclavesAreHolesInTheSurroundingCountry) {
    const WorldMap& map = committedMap();
    const std::pair<const char*, const char*> cases[] = {
        {"Lesotho", "South Africa"}, {"San Marino", "Italy"}, {"Vatican City", "Italy"}};
    for (const auto& [enclave, around] : cases) {
        const MapCountry& inner = *map.find(enclave);
        const MapCountry& outer = *map.find(around);
        // Shows that covers() can find a point in this shape at all; otherwise an empty or broken
        // mesh would pass the negative checks below.
        ASSERT_TRUE(covers(outer, outer.capital)) << around;
        for (std::size_t t = 0; t < inner.indices.size(); t += 3) {
            const MapPoint a = vertex(inner.vertices, inner.indices[t]);
            const MapPoint b = vertex(inner.vertices, inner.indices[t + 1]);
            const MapPoint c = vertex(inner.vertices, inner.indices[t + 2]);
            // The centroid is strictly inside a triangle that has any area. A corner could lie on
            // the border shared with the outer country, which inTriangle() counts as covered.
            const MapPoint centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
            EXPECT_FALSE(covers(outer, centre)) << enclave << " under " << around;
        }
    }
}

TEST(WorldMapAsset, OverseasPartsAreCutAndUnclaimedLandIsBackground) {
    const WorldMap& map = committedMap();
    // European France and the European Netherlands fit between 12°W and
    // 20°E, 35°N and 60°N; French Guiana or Aruba would not.
    // The box is widest at its southern edge.
    const MapPoint sw = map.project(35, -12), se = map.project(35, 20), ne = map.project(60, 20);
    for (const char* key : {"France", "Netherlands"}) {
        const MapCountry& c = *map.find(key);
        // The x limits come from the southern corners, where the box is widest; the northern
        // corner would give a narrower limit and could reject land that is within 20°E further
        // south.
        EXPECT_GE(c.boundsMin.x, sw.x) << key;
        EXPECT_LE(c.boundsMax.x, se.x) << key;
        EXPECT_GE(c.boundsMin.y, sw.y) << key;
        EXPECT_LE(c.boundsMax.y, ne.y) << key;
    }
    std::map<std::string, int> names;
    for (const auto& b : map.background) {
        EXPECT_FALSE(b.indices.empty()) << b.name;
        ++names[b.name];
    }
    for (const char* name :
         {"Greenland", "W. Sahara", "Taiwan", "Palestine", "France (overseas)"}) {
        EXPECT_GT(names[name], 0) << name;
    }
    // A name that never occurred reads as 0 here, so this demands that Antarctica is absent from
    // the background.
    EXPECT_EQ(names["Antarctica"], 0);
}

// --- Damaged files --------------------------------------------------------

std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Little-endian whatever the machine: bytes 01 02 00 00 are taken from the last to the first
    // and give 2 * 256 + 1 = 513. There is no bounds check, so four bytes must exist at the
    // offset.
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b[at + k];
    return v;
}

void writeU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Rewrites the size and checksum so damage reaches the checks behind them.
void reseal(std::vector<std::uint8_t>& b) {
    // The buffer must hold at least a whole header, or the subtraction wraps round. The checksum
    // covers only the bytes after the header, so writing the size does not alter it.
    writeU32(b, 8, static_cast<std::uint32_t>(b.size() - kWorldMapHeaderSize));
    writeU32(b, 12, worldMapChecksum(std::span(b).subspan(kWorldMapHeaderSize)));
}

// Offsets of the sections, from the counts in the file (see FORMAT.md).
struct Layout {
    // The counts start at byte 40 and take five 4-byte numbers, which puts the string table at
    // byte 60.
    std::size_t counts = 16 + 24;
    std::size_t strings = counts + 20;
    std::size_t countries = 0;
    std::size_t vertices = 0;
    std::size_t indices = 0;
    explicit Layout(const std::vector<std::uint8_t>& b) {
        std::size_t o = strings;
        // A string is a 2-byte little-endian length followed by its characters, so the table has
        // to be walked to find its end.
        for (std::uint32_t i = 0, n = readU32(b, counts); i < n; ++i)
            o += 2 + (b[o] | (b[o + 1] << 8));
        // Pads the table to a multiple of 4: 10 bytes of strings get 2 more, while 12 get none
        // because of the outer remainder.
        o += (4 - (o - strings) % 4) % 4;
        countries = o;
        // Country records take 72 bytes and the records after them 36; a vertex is two 4-byte
        // floats, hence the 8 below.
        vertices = countries + readU32(b, counts + 4) * 72 + readU32(b, counts + 8) * 36;
        indices = vertices + readU32(b, counts + 12) * 8;
    }
};

TEST(WorldMapReader, RefusesDamagedBuffers) {
    const std::vector<std::uint8_t> good = fileBytes();
    // Must precede Layout, whose constructor reads the buffer without bounds checks and would run
    // off an unreadable, thus empty, file.
    ASSERT_GT(good.size(), 1000u);
    const Layout at(good);
    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
        const char* message;
    };
    // Damage to the length, the magic or the version sits before or outside the checksummed bytes,
    // so those cases need no reseal. The flipped bit is left unsealed on purpose, since the
    // checksum itself is under test. The later cases reseal to reach the check they name.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"header cut", [](auto& b) { b.resize(15); }, "too short"},
        {"last byte missing", [](auto& b) { b.pop_back(); }, "size mismatch"},
        {"half the file", [](auto& b) { b.resize(b.size() / 2); }, "size mismatch"},
        {"extra byte", [](auto& b) { b.push_back(0); }, "size mismatch"},
        {"bad magic", [](auto& b) { b[0] = 'X'; }, "magic"},
        {"newer version", [](auto& b) { b[4] = 2; }, "version"},
        {"flipped bit", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
        {"country count too high",
         [&](auto& b) {
             writeU32(b, at.counts + 4, readU32(b, at.counts + 4) + 1);
             reseal(b);
         },
         "section sizes"},
        {"huge string count",
         [&](auto& b) {
             // Each string needs at least its 2-byte length, so this count cannot fit in the file;
             // the reader has to stop at the end of the data.
             writeU32(b, at.counts, 0xffffffffu);
             reseal(b);
         },
         "string table"},
        {"empty name",
         [&](auto& b) {
             // Only the length is zeroed, so the old characters would be taken for the next
             // length. The empty name has to be reported before that.
             b[at.strings] = 0;
             b[at.strings + 1] = 0;
             reseal(b);
         },
         "empty name"},
        {"name index out of range",
         [&](auto& b) {
             writeU32(b, at.countries, 100000);
             reseal(b);
         },
         "name index"},
        {"continent out of range",
         [&](auto& b) {
             writeU32(b, at.countries + 4, 6);
             reseal(b);
         },
         "continent"},
        {"inverted bounds",
         [&](auto& b) {
             // Exchanges the first float of the minimum with the first of the maximum, 8 bytes
             // further on, so one axis runs backwards.
             std::swap_ranges(b.begin() + at.countries + 8, b.begin() + at.countries + 12,
                              b.begin() + at.countries + 16);
             reseal(b);
         },
         "inverted bounds"},
        {"vertex range past the pool",
         [&](auto& b) {
             // The range now starts at the total number of vertices, one past the last, so even a
             // single vertex lies outside the pool.
             writeU32(b, at.countries + 56, readU32(b, at.counts + 12));
             reseal(b);
         },
         "vertex range"},
        {"index range past the pool",
         [&](auto& b) {
             writeU32(b, at.countries + 64, readU32(b, at.counts + 16));
             reseal(b);
         },
         "index range"},
        {"triangle index past the shape",
         [&](auto& b) {
             b[at.indices] = 0xff;
             b[at.indices + 1] = 0xff;
             reseal(b);
         },
         "index out of range"},
        {"incomplete triangle",
         [&](auto& b) {
             // A multiple of 3 less one leaves the last triangle with two corners.
             writeU32(b, at.countries + 68, readU32(b, at.countries + 68) - 1);
             reseal(b);
         },
         "triangle mesh"},
        {"not-a-number vertex",
         [&](auto& b) {
             // This is the bit pattern of a quiet NaN. Comparisons with it are false, so a plain
             // "too small or too large" test would let it through.
             writeU32(b, at.vertices, 0x7fc00000u);
             reseal(b);
         },
         "vertex coordinate"},
        {"duplicate key",
         [&](auto& b) {
             // Records are 72 bytes apart, so the second country gets the name index of the first
             // and with it the same key.
             writeU32(b, at.countries + 72, readU32(b, at.countries));
             reseal(b);
         },
         "listed twice"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damages apart and the offsets in Layout valid.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(parseWorldMap(bytes, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    // The undamaged bytes must still parse; otherwise the refusals above would prove nothing.
    EXPECT_TRUE(parseWorldMap(good, error)) << error;
}

TEST(WorldMapReader, RefusesEveryTruncationEvenWhenResealed) {
    const std::vector<std::uint8_t> good = fileBytes();
    ASSERT_GT(good.size(), kWorldMapHeaderSize);
    // Gives at most 97 cuts whatever the file size: 97,000 bytes make a step of 1,001. The first
    // cut leaves the header alone with an empty body.
    const std::size_t step = good.size() / 97 + 1;
    for (std::size_t size = kWorldMapHeaderSize; size < good.size(); size += step) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + size);
        reseal(bytes);
        std::string error;
        EXPECT_FALSE(parseWorldMap(bytes, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

// Found by the world_map_body fuzz target: a scale near the largest float put every place
// it projected at infinity.
TEST(WorldMapReader, RefusesAScaleThatProjectsPastTheLargestFloat) {
    std::ifstream in(FLAGTABLE_SOURCE_ASSET_DIR
                     "/../tests/fuzz/corpus/world_map_body/largest-float-scale",
                     std::ios::binary);
    // The corpus file holds only the body, so a zeroed header is put before it and then filled in:
    // magic, version, and by reseal() the size and checksum.
    std::vector<std::uint8_t> bytes(kWorldMapHeaderSize);
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
    // A missing corpus file leaves just the header and stops the test here, instead of being
    // refused later for another reason.
    ASSERT_GT(bytes.size(), kWorldMapHeaderSize + 24);
    std::copy_n("FTWM", 4, bytes.begin());
    writeU32(bytes, 4, 1);
    reseal(bytes);
    std::string error;
    EXPECT_FALSE(parseWorldMap(bytes, error));
    EXPECT_NE(error.find("invalid projection"), std::string::npos) << error;
}

TEST(WorldMapReader, MissingFileGivesAnErrorNamingThePath) {
    std::string error;
    EXPECT_FALSE(readWorldMap("/nonexistent/world.map", error));
    EXPECT_NE(error.find("/nonexistent/world.map"), std::string::npos) << error;
}

}  // namespace
}  // namespace flagtable
