/*
 * Reads bytes as a world map and checks what comes back. A refusal must carry an error with a
 * fixed prefix; a map must leave the error empty. The map's own values are checked first, then its
 * countries and its background shapes, which share the same box and mesh checks.
 */
#pragma once

#include <cmath>
#include <set>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "scenes/world_map.h"

namespace flagtable::fuzz {

inline bool finitePoint(MapPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A box of no width or height passes, since min may equal max.
inline bool orderedBox(MapPoint min, MapPoint max) {
    return finitePoint(min) && finitePoint(max) && min.x <= max.x && min.y <= max.y;
}

// Triangles that index only their own shape's finite vertices.
inline void checkMesh(const std::vector<float>& vertices,
                      const std::vector<std::uint16_t>& indices) {
    // Vertices are x, y pairs, so six floats are the three corners of one triangle. Eight floats
    // make four points, and indices may then run from 0 to 3.
    FUZZ_CHECK(vertices.size() % 2 == 0 && vertices.size() >= 6);
    FUZZ_CHECK(!indices.empty() && indices.size() % 3 == 0);
    for (float v : vertices) FUZZ_CHECK(std::isfinite(v));
    for (std::uint16_t index : indices) FUZZ_CHECK(index < vertices.size() / 2);
}

// What the reader promises: a refusal says why; a map can be drawn and looked up as it is.
inline void checkWorldMap(std::span<const std::uint8_t> bytes) {
    std::string error;
    const auto map = parseWorldMap(bytes, error);
    if (!map) {
        FUZZ_CHECK(error.starts_with("world map: "));
        return;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(map->projectionScale > 0 && std::isfinite(map->centralMeridian));
    FUZZ_CHECK(orderedBox(map->worldMin, map->worldMax));
    std::set<std::string> keys;
    for (const MapCountry& country : map->countries) {
        FUZZ_CHECK(!country.key.empty() && keys.insert(country.key).second);
        // Addresses are compared, so find must return the element in the list itself, and the loop
        // must take each country by reference.
        FUZZ_CHECK(map->find(country.key) == &country);
        // The cast turns a negative value into a huge one, so this one test covers both ends of
        // the range.
        FUZZ_CHECK(static_cast<std::size_t>(country.continent) < kContinentCount);
        FUZZ_CHECK(orderedBox(country.boundsMin, country.boundsMax));
        FUZZ_CHECK(orderedBox(country.focusMin, country.focusMax));
        FUZZ_CHECK(finitePoint(country.capital));
        FUZZ_CHECK(std::abs(country.capitalLatitude) <= 90);
        FUZZ_CHECK(std::abs(country.capitalLongitude) <= 180);
        // A capital at a pole passes the checks above, so projecting it must still give a finite
        // point.
        FUZZ_CHECK(finitePoint(map->project(country.capitalLatitude, country.capitalLongitude)));
        checkMesh(country.vertices, country.indices);
    }
    for (const MapBackgroundShape& shape : map->background) {
        FUZZ_CHECK(!shape.name.empty());
        FUZZ_CHECK(orderedBox(shape.boundsMin, shape.boundsMax));
        checkMesh(shape.vertices, shape.indices);
    }
}

}  // namespace flagtable::fuzz
