#include "platform/media_probe.h"

#include <array>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

namespace flagtable {
namespace {

// Larger files are not ours; refusing them keeps a stray path from
// pulling gigabytes into memory.
constexpr std::size_t kMaxProbeBytes = 64u << 20;

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> data;
    std::array<char, 16384> chunk{};
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (data.size() + got > limit) return std::nullopt;
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (in.bad()) return std::nullopt;
    return data;
}

std::uint32_t be32(ByteView b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

std::uint64_t be64(ByteView b, std::size_t at) {
    return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4);
}

std::uint32_t le32(ByteView b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint64_t le64(ByteView b, std::size_t at) {
    return std::uint64_t{le32(b, at)} | (std::uint64_t{le32(b, at + 4)} << 32);
}

bool hasTag(ByteView b, std::size_t at, std::string_view tag) {
    if (at > b.size() || b.size() - at < tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
    return true;
}

// ---- PNG: CRC-32 as in zlib (reflected 0xEDB88320).

constexpr std::array<std::uint32_t, 256> makePngCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr auto kPngCrc = makePngCrcTable();

std::uint32_t pngCrc(ByteView b) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (auto v : b) c = kPngCrc[(c ^ v) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---- Ogg: CRC-32 with polynomial 0x04C11DB7, not reflected, no final xor.

constexpr std::array<std::uint32_t, 256> makeOggCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[n] = c;
    }
    return t;
}
constexpr auto kOggCrc = makeOggCrcTable();

std::uint32_t oggPageCrc(ByteView page) {
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // the checksum field itself counts as zero
        const std::uint8_t v = (i >= 22 && i < 26) ? 0 : page[i];
        c = (c << 8) ^ kOggCrc[((c >> 24) ^ v) & 0xFF];
    }
    return c;
}

// ---- MP4 boxes.

struct Box {
    std::string_view type;
    ByteView payload;
};

// Splits data into boxes; nothing when any box header or size is bad, so a
// container is either understood whole or not at all.
std::optional<std::vector<Box>> splitBoxes(ByteView data) {
    std::vector<Box> boxes;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t left = data.size() - pos;
        if (left < 8) return std::nullopt;
        std::uint64_t size = be32(data, pos);
        std::size_t header = 8;
        if (size == 1) {
            if (left < 16) return std::nullopt;
            size = be64(data, pos + 8);
            header = 16;
        } else if (size == 0) {
            size = left;  // runs to the end of the enclosing data
        }
        if (size < header || size > left) return std::nullopt;
        const auto* typeChars = reinterpret_cast<const char*>(data.data() + pos + 4);
        boxes.push_back({std::string_view(typeChars, 4),
                         data.subspan(pos + header, static_cast<std::size_t>(size) - header)});
        pos += static_cast<std::size_t>(size);
    }
    return boxes;
}

const Box* findBox(const std::vector<Box>& boxes, std::string_view type) {
    for (const auto& box : boxes)
        if (box.type == type) return &box;
    return nullptr;
}

}  // namespace

std::optional<ImageSize> pngSizeFromBytes(ByteView b) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                            0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 33) return std::nullopt;
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (b[i] != kSignature[i]) return std::nullopt;
    if (be32(b, 8) != 13 || !hasTag(b, 12, "IHDR")) return std::nullopt;
    if (pngCrc(b.subspan(12, 17)) != be32(b, 29)) return std::nullopt;
    const ImageSize size{be32(b, 16), be32(b, 20)};
    // the format caps both sides at 2^31 - 1 and forbids zero
    constexpr std::uint32_t kMaxSide = 0x7FFFFFFFu;
    if (size.width == 0 || size.height == 0 || size.width > kMaxSide || size.height > kMaxSide)
        return std::nullopt;
    return size;
}

std::optional<ImageSize> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 33> head{};
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return std::nullopt;
    return pngSizeFromBytes(
        ByteView(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

std::optional<double> oggVorbisDurationFromBytes(ByteView b) {
    constexpr std::uint64_t kNoGranule = std::numeric_limits<std::uint64_t>::max();
    std::optional<std::uint32_t> serial;
    std::uint32_t rate = 0;
    std::optional<std::uint64_t> lastGranule;
    bool ended = false;
    std::size_t pos = 0;
    if (b.empty()) return std::nullopt;
    while (pos < b.size()) {
        const std::size_t left = b.size() - pos;
        if (left < 27 || !hasTag(b, pos, "OggS") || b[pos + 4] != 0) return std::nullopt;
        const std::uint8_t flags = b[pos + 5];
        const std::uint64_t granule = le64(b, pos + 6);
        const std::uint32_t pageSerial = le32(b, pos + 14);
        const std::size_t segments = b[pos + 26];
        if (left - 27 < segments) return std::nullopt;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[pos + 27 + i];
        if (left - 27 - segments < body) return std::nullopt;
        const std::size_t pageSize = 27 + segments + body;
        const ByteView page = b.subspan(pos, pageSize);
        if (oggPageCrc(page) != le32(b, pos + 22)) return std::nullopt;

        if (!serial) {
            // The first page opens the stream and holds only the
            // identification header: type 1, "vorbis", version 0.
            const ByteView id = page.subspan(27 + segments);
            if (!(flags & 0x02) || id.size() < 30 || id[0] != 1 || !hasTag(id, 1, "vorbis") ||
                le32(id, 7) != 0 || id[11] == 0 || (id[29] & 1) == 0)
                return std::nullopt;
            rate = le32(id, 12);
            if (rate == 0) return std::nullopt;
            serial = pageSerial;
        }
        if (pageSerial == *serial) {
            if (ended) return std::nullopt;  // nothing may follow the last page
            if (granule != kNoGranule) {
                if (granule > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return std::nullopt;
                lastGranule = granule;
            }
            ended = (flags & 0x04) != 0;
        }
        pos += pageSize;
    }
    if (!ended || !lastGranule) return std::nullopt;
    return static_cast<double>(*lastGranule) / rate;
}

std::optional<double> oggVorbisDurationSeconds(const std::string& path) {
    const auto data = readFile(path, kMaxProbeBytes);
    if (!data) return std::nullopt;
    return oggVorbisDurationFromBytes(*data);
}

std::optional<double> mp4DurationFromBytes(ByteView b) {
    const auto top = splitBoxes(b);
    if (!top || top->empty() || top->front().type != "ftyp") return std::nullopt;
    const Box* moov = findBox(*top, "moov");
    if (!moov) return std::nullopt;
    const auto inner = splitBoxes(moov->payload);
    if (!inner) return std::nullopt;
    const Box* mvhd = findBox(*inner, "mvhd");
    if (!mvhd) return std::nullopt;
    const ByteView p = mvhd->payload;
    if (p.size() < 4) return std::nullopt;
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
    bool unknown = false;
    if (p[0] == 0) {
        if (p.size() < 20) return std::nullopt;
        timescale = be32(p, 12);
        duration = be32(p, 16);
        unknown = duration == 0xFFFFFFFFu;
    } else if (p[0] == 1) {
        if (p.size() < 32) return std::nullopt;
        timescale = be32(p, 20);
        duration = be64(p, 24);
        unknown = duration == std::numeric_limits<std::uint64_t>::max();
    } else {
        return std::nullopt;
    }
    if (timescale == 0 || unknown) return std::nullopt;
    return static_cast<double>(duration) / timescale;
}

std::optional<double> mp4DurationSeconds(const std::string& path) {
    const auto data = readFile(path, kMaxProbeBytes);
    if (!data) return std::nullopt;
    return mp4DurationFromBytes(*data);
}

}  // namespace flagtable
