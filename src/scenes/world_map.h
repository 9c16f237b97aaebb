#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace flagtable {

// The flat world map (assets/map/world.map): Natural Earth I map units, 720
// wide, centred on (0, 0), y pointing north. tools/map/FORMAT.md has the layout.

enum class Continent : std::uint8_t { Europe, Asia, Africa, SouthAmerica, NorthAmerica, Oceania };
inline constexpr std::size_t kContinentCount = 6;

struct MapPoint {
    float x = 0;
    float y = 0;
};

struct MapCountry {
    std::string key;
    Continent continent = Continent::Europe;
    // Bounds of every part of the country the map draws.
    MapPoint boundsMin;
    MapPoint boundsMax;
    // The part of the bounds a camera frames: main land and what lies near it,
    // without remote islands (the Azores for Portugal, Easter Island for Chile).
    MapPoint focusMin;
    MapPoint focusMax;
    MapPoint capital;
    float capitalLatitude = 0;
    float capitalLongitude = 0;
    std::vector<float> vertices;         // x, y pairs
    std::vector<std::uint16_t> indices;  // triangles into vertices
};

// Land outside the 195 countries (Greenland, Western Sahara, overseas parts).
struct MapBackgroundShape {
    std::string name;
    MapPoint boundsMin;
    MapPoint boundsMax;
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

struct WorldMap {
    float centralMeridian = 0;  // degrees east
    float projectionScale = 0;  // map units per unit of the raw projection
    MapPoint worldMin;
    MapPoint worldMax;
    std::vector<MapCountry> countries;
    std::vector<MapBackgroundShape> background;

    const MapCountry* find(std::string_view key) const;
    // The map position of a latitude and longitude, in the file's projection.
    MapPoint project(double latitudeDegrees, double longitudeDegrees) const;
};

inline constexpr std::size_t kWorldMapHeaderSize = 16;

std::optional<WorldMap> parseWorldMap(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<WorldMap> readWorldMap(const std::string& path, std::string& error);

// CRC-32 (IEEE) as the header stores it for the bytes after the header.
std::uint32_t worldMapChecksum(std::span<const std::uint8_t> bytes);

}  // namespace flagtable
