/*
 * Turns the bytes of a map file into a WorldMap and projects places onto it. Parsing goes strictly
 * front to back: the fixed header with size and checksum, the map header, the string table, the
 * country and background records, then the vertex and index pools that the shapes share. Records
 * only name slices of those pools, so meshes are copied out last, once the pools have been read.
 * The first failed check ends the parse with a message and no map. The result owns copies of its
 * data and does not refer to the input bytes.
 */
#include "scenes/world_map.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "platform/regular_file.h"

namespace flagtable {

namespace {

constexpr std::uint32_t kVersion = 1;
// Two u32 (8 bytes), five points (40), two floats (8) and a mesh range (16) make 72; a change to
// the country reads must change this too.
constexpr std::size_t kCountryRecordSize = 72;
// One u32 (4 bytes), two points (16) and a mesh range (16).
constexpr std::size_t kBackgroundRecordSize = 36;
// Far above the shipped map (under 1 MB).
constexpr std::uintmax_t kMaxWorldMapBytes = 64u << 20;

float floatFromBits(std::uint32_t raw) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<float>(raw);
#else
    return __builtin_bit_cast(float, raw);  // what std::bit_cast is built on
#endif
}

// Every read is checked against the end, so a damaged file can only fail.
class Cursor {
  public:
    // The offset must not lie past the end, or the subtraction in has and left would wrap to a
    // huge count. Both cursors start within the 16 header bytes that parseWorldMap has checked
    // for.
    Cursor(std::span<const std::uint8_t> bytes, std::size_t offset)
        : bytes_(bytes), offset_(offset) {}

    // Compares with what is left instead of adding to the offset, so a huge count cannot wrap
    // around and pass.
    bool has(std::uint64_t count) const { return count <= bytes_.size() - offset_; }
    std::size_t offset() const { return offset_; }
    std::size_t left() const { return bytes_.size() - offset_; }

    bool u16(std::uint16_t& out) {
        if (!has(2)) return false;
        // Low byte first: 0x34 then 0x12 gives 0x1234.
        out = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return true;
    }
    bool u32(std::uint32_t& out) {
        if (!has(4)) return false;
        // Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or
        // more moved up by 24 would reach the sign bit.
        out = static_cast<std::uint32_t>(bytes_[offset_]) |
              (static_cast<std::uint32_t>(bytes_[offset_ + 1]) << 8) |
              (static_cast<std::uint32_t>(bytes_[offset_ + 2]) << 16) |
              (static_cast<std::uint32_t>(bytes_[offset_ + 3]) << 24);
        offset_ += 4;
        return true;
    }
    // Finite values only: a NaN or infinity is damage.
    bool f32(float& out) {
        std::uint32_t raw = 0;
        if (!u32(raw)) return false;
        out = floatFromBits(raw);
        return std::isfinite(out);
    }
    bool point(MapPoint& out) { return f32(out.x) && f32(out.y); }
    bool text(std::size_t size, std::string& out) {
        if (!has(size)) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), size);
        offset_ += size;
        return true;
    }
    bool skip(std::size_t size) {
        if (!has(size)) return false;
        offset_ += size;
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
};

// Positions and counts in the shared pools. Vertices are counted as x, y pairs, so one vertex is
// two floats there.
struct MeshRange {
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

bool readRange(Cursor& in, MeshRange& r) {
    return in.u32(r.firstVertex) && in.u32(r.vertexCount) && in.u32(r.firstIndex) &&
           in.u32(r.indexCount);
}

// Equal corners pass, so a box may be a single point or a line.
bool validBox(MapPoint min, MapPoint max) {
    return min.x <= max.x && min.y <= max.y;
}

// Copies a shape's slice of the shared vertex and index pools, checking
// that every index stays inside the shape's own vertices.
bool copyMesh(const MeshRange& r, const std::vector<float>& vertices,
              const std::vector<std::uint16_t>& indices, std::vector<float>& outVertices,
              std::vector<std::uint16_t>& outIndices, std::string& why) {
    // The sums are 64 bits wide: in 32 bits, a first vertex of 0xffffffff with a count of 2 would
    // wrap to 1 and look in range.
    const std::uint64_t vertexEnd = std::uint64_t{r.firstVertex} + r.vertexCount;
    const std::uint64_t indexEnd = std::uint64_t{r.firstIndex} + r.indexCount;
    // The comma operator stores the message in why and then returns false.
    if (vertexEnd > vertices.size() / 2) return why = "vertex range out of bounds", false;
    if (indexEnd > indices.size()) return why = "index range out of bounds", false;
    if (r.vertexCount < 3 || r.indexCount == 0 || r.indexCount % 3 != 0) {
        return why = "empty or incomplete triangle mesh", false;
    }
    outIndices.assign(indices.begin() + r.firstIndex, indices.begin() + indexEnd);
    for (std::uint16_t index : outIndices) {
        // Indices count from the shape's own first vertex: with 4 vertices, 0 to 3 are valid
        // wherever the slice starts in the pool. On failure outIndices is already filled, which
        // does no harm as the caller drops the whole map.
        if (index >= r.vertexCount) return why = "triangle index out of range", false;
    }
    // First vertex 10 with a count of 4 copies floats 20 up to, but not including, 28.
    outVertices.assign(vertices.begin() + 2 * std::size_t{r.firstVertex},
                       vertices.begin() + 2 * vertexEnd);
    return true;
}

// Sets the message and yields the empty result together, so that a failed check can return in one
// statement.
std::optional<WorldMap> fail(std::string& error, std::string text) {
    error = "world map: " + std::move(text);
    return std::nullopt;
}

}  // namespace

std::uint32_t worldMapChecksum(std::span<const std::uint8_t> bytes) {
    // Built once, on the first call: entry n is the effect of shifting the byte n through eight
    // bit steps, which lets the loop below take a whole byte at a time. Empty input gives 0.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// A linear search by exact key, null when there is none. The pointer goes into countries and is
// good only as long as that vector is not changed.
const MapCountry* WorldMap::find(std::string_view key) const {
    for (const auto& country : countries) {
        if (country.key == key) return &country;
    }
    return nullptr;
}

MapPoint WorldMap::project(double latitudeDegrees, double longitudeDegrees) const {
    // Brings the longitude into -180 up to, but not including, 180 around the central meridian.
    // fmod leaves less than a full turn either way, so one correction is enough: with a meridian
    // of 11, longitude -175 becomes -186 and then 174.
    double lon = std::fmod(longitudeDegrees - centralMeridian, 360.0);
    if (lon < -180) lon += 360;
    if (lon >= 180) lon -= 360;
    const double lambda = lon * std::numbers::pi / 180;
    const double phi = latitudeDegrees * std::numbers::pi / 180;
    const double phi2 = phi * phi;
    const double phi4 = phi2 * phi2;
    // Natural Earth I, as d3-geo writes it.
    const double x = lambda * (0.8707 - 0.131979 * phi2 +
                               phi4 * (-0.013791 + phi4 * (0.003971 * phi2 - 0.001529 * phi4)));
    const double y =
        phi *
        (1.007226 + phi2 * (0.015085 + phi4 * (-0.044475 + 0.028874 * phi2 - 0.005916 * phi4)));
    return {static_cast<float>(x * projectionScale), static_cast<float>(y * projectionScale)};
}

std::optional<WorldMap> parseWorldMap(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < kWorldMapHeaderSize) return fail(error, "file too short for a header");
    static constexpr std::array<std::uint8_t, 4> kMagic{'F', 'T', 'W', 'M'};
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        return fail(error, "not a world map file (bad magic)");
    }
    Cursor header(bytes, 4);
    std::uint32_t version = 0, payloadSize = 0, checksum = 0;
    // The results can go unchecked, as the size test above guarantees all 16 header bytes.
    header.u32(version);
    header.u32(payloadSize);
    header.u32(checksum);
    if (version != kVersion) return fail(error, "unsupported version " + std::to_string(version));
    // Checked ahead of the checksum, so a cut or lengthened file is reported with its sizes and
    // not merely as damaged.
    if (payloadSize != bytes.size() - kWorldMapHeaderSize) {
        return fail(error, "size mismatch: header says " + std::to_string(payloadSize) +
                               " bytes after the header, file has " +
                               std::to_string(bytes.size() - kWorldMapHeaderSize));
    }
    if (worldMapChecksum(bytes.subspan(kWorldMapHeaderSize)) != checksum) {
        return fail(error, "checksum mismatch (damaged file)");
    }

    Cursor in(bytes, kWorldMapHeaderSize);
    WorldMap map;
    std::uint32_t stringCount = 0, countryCount = 0, backgroundCount = 0, vertexCount = 0,
                  indexCount = 0;
    if (!in.f32(map.centralMeridian) || !in.f32(map.projectionScale) || !in.point(map.worldMin) ||
        !in.point(map.worldMax) || !in.u32(stringCount) || !in.u32(countryCount) ||
        !in.u32(backgroundCount) || !in.u32(vertexCount) || !in.u32(indexCount)) {
        return fail(error, "damaged map header");
    }
    // The raw projection stays within 3 units of its centre, so up to this scale every
    // projected place is a float.
    constexpr float kLargestScale = 1e38f;
    // Three times 1e38 is still below the largest float, about 3.4e38. NaN has already been
    // refused by f32, so it cannot slip through these comparisons.
    if (map.projectionScale <= 0 || map.projectionScale > kLargestScale ||
        !validBox(map.worldMin, map.worldMax)) {
        return fail(error, "invalid projection or world bounds");
    }
    // Each string takes at least its 2-byte length.
    if (!in.has(std::uint64_t{stringCount} * 2)) return fail(error, "string table truncated");
    // The check above comes first because it bounds this allocation by the file's size, whatever
    // count the file claims.
    std::vector<std::string> strings(stringCount);
    const std::size_t stringsStart = in.offset();
    for (auto& s : strings) {
        std::uint16_t size = 0;
        if (!in.u16(size) || !in.text(size, s)) return fail(error, "string table truncated");
        if (s.empty()) return fail(error, "empty name in the string table");
    }
    // Skips to a multiple of 4 bytes, counted from the start of the string table: 10 bytes of
    // strings skip 2, while 12 skip none because of the outer remainder.
    if (!in.skip((4 - (in.offset() - stringsStart) % 4) % 4)) {
        return fail(error, "string table truncated");
    }
    const std::uint64_t needed = std::uint64_t{countryCount} * kCountryRecordSize +
                                 std::uint64_t{backgroundCount} * kBackgroundRecordSize +
                                 std::uint64_t{vertexCount} * 8 + std::uint64_t{indexCount} * 2;
    // An exact match, computed in 64 bits, means that the reads below cannot run out of bytes.
    // That is why the results of u32, u16 and readRange are ignored from here on, while float
    // reads are still checked for their values. It also bounds the allocations that follow.
    if (needed != in.left()) {
        return fail(error, "section sizes do not match the file (" + std::to_string(needed) +
                               " bytes needed, " + std::to_string(in.left()) + " present)");
    }

    // Kept aside until the pools, which come after all records, have been read.
    std::vector<MeshRange> countryRanges(countryCount);
    map.countries.resize(countryCount);
    for (std::uint32_t i = 0; i < countryCount; ++i) {
        MapCountry& c = map.countries[i];
        std::uint32_t name = 0, continent = 0;
        in.u32(name);
        in.u32(continent);
        if (name >= stringCount) return fail(error, "country name index out of range");
        c.key = strings[name];
        // Tested before the cast, so the enum gets only values that have a name.
        if (continent >= kContinentCount) return fail(error, c.key + ": invalid continent");
        c.continent = static_cast<Continent>(continent);
        if (!in.point(c.boundsMin) || !in.point(c.boundsMax) || !in.point(c.focusMin) ||
            !in.point(c.focusMax) || !in.point(c.capital) || !in.f32(c.capitalLatitude) ||
            !in.f32(c.capitalLongitude)) {
            return fail(error, c.key + ": invalid number");
        }
        if (!validBox(c.boundsMin, c.boundsMax) || !validBox(c.focusMin, c.focusMax)) {
            return fail(error, c.key + ": inverted bounds");
        }
        if (std::abs(c.capitalLatitude) > 90 || std::abs(c.capitalLongitude) > 180) {
            return fail(error, c.key + ": capital latitude or longitude out of range");
        }
        readRange(in, countryRanges[i]);
    }
    std::vector<MeshRange> backgroundRanges(backgroundCount);
    map.background.resize(backgroundCount);
    for (std::uint32_t i = 0; i < backgroundCount; ++i) {
        MapBackgroundShape& b = map.background[i];
        std::uint32_t name = 0;
        in.u32(name);
        if (name >= stringCount) return fail(error, "background name index out of range");
        b.name = strings[name];
        if (!in.point(b.boundsMin) || !in.point(b.boundsMax)) {
            return fail(error, b.name + ": invalid number");
        }
        if (!validBox(b.boundsMin, b.boundsMax)) return fail(error, b.name + ": inverted bounds");
        readRange(in, backgroundRanges[i]);
    }
    std::vector<float> vertices(std::size_t{vertexCount} * 2);
    for (float& v : vertices) {
        if (!in.f32(v)) return fail(error, "invalid vertex coordinate");
    }
    std::vector<std::uint16_t> indices(indexCount);
    for (auto& index : indices) in.u16(index);

    // The views point into the keys in map.countries, which is not resized after this. They
    // compare by text, so two string table entries with equal text count as a repeat. Background
    // names are not tested and may repeat.
    std::unordered_set<std::string_view> keys;
    std::string why;
    for (std::uint32_t i = 0; i < countryCount; ++i) {
        MapCountry& c = map.countries[i];
        if (!keys.insert(c.key).second) return fail(error, c.key + ": listed twice");
        if (!copyMesh(countryRanges[i], vertices, indices, c.vertices, c.indices, why)) {
            return fail(error, c.key + ": " + why);
        }
    }
    for (std::uint32_t i = 0; i < backgroundCount; ++i) {
        MapBackgroundShape& b = map.background[i];
        if (!copyMesh(backgroundRanges[i], vertices, indices, b.vertices, b.indices, why)) {
            return fail(error, b.name + ": " + why);
        }
    }
    // A message left over from an earlier call does not survive a success.
    error.clear();
    return map;
}

std::optional<WorldMap> readWorldMap(const std::string& path, std::string& error) {
    // The size limit is handed to the read itself; when there are no bytes, its reason goes into
    // the message.
    const FileRead read = readRegularFile(path, kMaxWorldMapBytes);
    if (!read.bytes) return fail(error, path + " " + read.reason);
    const auto* data = reinterpret_cast<const std::uint8_t*>(read.bytes->data());
    auto map = parseWorldMap({data, read.bytes->size()}, error);
    // parseWorldMap knows no path, so it is added here.
    if (!map) error += " (" + path + ")";
    return map;
}

}  // namespace flagtable
