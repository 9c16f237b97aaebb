/*
 * Reads the pixel size from a PNG header and the playing time from Ogg Vorbis and MP4 data,
 * decoding neither. The functions that take a path only fetch bytes; the parsing is done on byte
 * views, so it works on memory alone. Ogg has two routes, a walk over every page and a look at
 * both ends, and both go through readPage before using a page's fields. The integer readers check
 * no bounds, so their callers test the length first. A failed check comes out as nullopt.
 */
#include "platform/media_probe.h"

#include <algorithm>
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

// The limit is tested before each append, so the buffer never holds more than `limit` bytes; a
// file of exactly that size passes.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> data;
    std::array<char, 16384> chunk{};
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually comes up short and sets the fail bit, yet gcount still counts its
        // bytes, so they are appended before the loop ends.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (data.size() + got > limit) return std::nullopt;
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    // Reaching the end sets only the eof and fail bits; the bad bit means a real read error.
    if (in.bad()) return std::nullopt;
    return data;
}

// Needs at + 4 <= b.size(). Each byte is widened before its shift, since a plain uint8_t would
// promote to signed int and 0x80 << 24 would reach the sign bit.
std::uint32_t be32(ByteView b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

std::uint64_t be64(ByteView b, std::size_t at) {
    return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4);
}

// Least significant byte first: 44 AC 00 00 gives 0xAC44, which is 44100. The same bounds
// precondition as be32.
std::uint32_t le32(ByteView b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint64_t le64(ByteView b, std::size_t at) {
    return std::uint64_t{le32(b, at)} | (std::uint64_t{le32(b, at + 4)} << 32);
}

bool hasTag(ByteView b, std::size_t at, std::string_view tag) {
    // Testing `at` first keeps the subtraction from wrapping around.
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
        // Reflected form: the low bit leaves first and the register shifts right, so pngCrc
        // indexes with the low byte.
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
        // The mirror image of the PNG table: the top bit leaves first and the register shifts
        // left, so oggPageCrc indexes with the top byte.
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
    // Both members view the bytes given to splitBoxes, which must outlive the box.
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
        // The size counts the header too: 20 means 8 header bytes and 12 of payload. The value 1
        // puts a 64-bit size after the type.
        std::uint64_t size = be32(data, pos);
        std::size_t header = 8;
        if (size == 1) {
            if (left < 16) return std::nullopt;
            size = be64(data, pos + 8);
            header = 16;
        } else if (size == 0) {
            size = left;  // runs to the end of the enclosing data
        }
        // A size below the header would wrap the payload length, and one above `left` would run
        // past the data. Passing both also means pos moves forward each round.
        if (size < header || size > left) return std::nullopt;
        const auto* typeChars = reinterpret_cast<const char*>(data.data() + pos + 4);
        boxes.push_back({std::string_view(typeChars, 4),
                         data.subspan(pos + header, static_cast<std::size_t>(size) - header)});
        pos += static_cast<std::size_t>(size);
    }
    return boxes;
}

// The first match wins. The pointer goes into `boxes`, so the vector must stay alive and unchanged
// while it is used.
const Box* findBox(const std::vector<Box>& boxes, std::string_view type) {
    for (const auto& box : boxes)
        if (box.type == type) return &box;
    return nullptr;
}

}  // namespace

std::optional<ImageSize> pngSizeFromBytes(ByteView b) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                            0x0D, 0x0A, 0x1A, 0x0A};
    // 33 bytes are the signature (8), the chunk length (4), the type (4), the IHDR data (13) and
    // the CRC (4).
    if (b.size() < 33) return std::nullopt;
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (b[i] != kSignature[i]) return std::nullopt;
    if (be32(b, 8) != 13 || !hasTag(b, 12, "IHDR")) return std::nullopt;
    // The CRC covers type and data but not the length: 4 + 13 = 17 bytes from offset 12, compared
    // with the value stored at 29.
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
    // A file shorter than 33 bytes fails this read, so a partly filled head is never parsed.
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return std::nullopt;
    return pngSizeFromBytes(
        ByteView(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

namespace {

// All bits set marks a page on which no packet ends, so it carries no position.
constexpr std::uint64_t kNoGranule = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kPageHeaderBytes = 27;
// A header, 255 lacing values of 255 bytes each.
constexpr std::size_t kMaxPageBytes = kPageHeaderBytes + 255 + 255 * 255;

// `body` views the caller's bytes, while the numbers are copies.
struct OggPageView {
    std::uint8_t flags = 0;
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    ByteView body;
    std::size_t size = 0;  // header, lacing and body
};

// The page starting at `pos`, whole and with a matching CRC; nothing otherwise.
std::optional<OggPageView> readPage(ByteView b, std::size_t pos) {
    if (pos > b.size()) return std::nullopt;
    const std::size_t left = b.size() - pos;
    if (left < kPageHeaderBytes || !hasTag(b, pos, "OggS") || b[pos + 4] != 0) return std::nullopt;
    const std::size_t segments = b[pos + 26];
    // Lengths are checked in the order they become known, so each subtraction stays at zero or
    // above. Lacing values 255, 255, 10 make a body of 520 and a page of 27 + 3 + 520 = 550 bytes.
    if (left - kPageHeaderBytes < segments) return std::nullopt;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += b[pos + kPageHeaderBytes + i];
    if (left - kPageHeaderBytes - segments < body) return std::nullopt;
    OggPageView page;
    page.size = kPageHeaderBytes + segments + body;
    if (oggPageCrc(b.subspan(pos, page.size)) != le32(b, pos + 22)) return std::nullopt;
    page.flags = b[pos + 5];
    page.granule = le64(b, pos + 6);
    page.serial = le32(b, pos + 14);
    page.body = b.subspan(pos + kPageHeaderBytes + segments, body);
    return page;
}

// The sample rate of a first page holding only the identification header:
// type 1, "vorbis", version 0, some channels, the framing bit.
std::optional<std::uint32_t> vorbisRate(const OggPageView& first) {
    const ByteView id = first.body;
    // Flag 0x02 marks the first page of a stream. The header is 30 bytes long, with the channel
    // count at 11, the rate at 12 and the framing bit in the last byte, so the size test has to
    // come before the indexing.
    if (!(first.flags & 0x02) || id.size() < 30 || id[0] != 1 || !hasTag(id, 1, "vorbis") ||
        le32(id, 7) != 0 || id[11] == 0 || (id[29] & 1) == 0)
        return std::nullopt;
    const std::uint32_t rate = le32(id, 12);
    if (rate == 0) return std::nullopt;
    return rate;
}

std::optional<double> granuleSeconds(std::uint64_t granule, std::uint32_t rate) {
    // Ogg positions are signed 64-bit, so a value above the signed maximum is really negative and
    // gives no time.
    if (granule > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    // 441000 samples at 44100 per second give 10 seconds. The rate is not zero here, as vorbisRate
    // refuses that.
    return static_cast<double>(granule) / rate;
}

std::optional<std::vector<std::uint8_t>> readRange(std::ifstream& in, std::uint64_t offset,
                                                   std::size_t count) {
    std::vector<std::uint8_t> data(count);
    in.seekg(static_cast<std::streamoff>(offset));
    // Fewer than `count` bytes counts as failure, so callers get the full range or nothing.
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(count)))
        return std::nullopt;
    return data;
}

}  // namespace

std::optional<double> oggVorbisDurationFromBytes(ByteView b) {
    std::optional<std::uint32_t> serial;
    std::uint32_t rate = 0;
    std::optional<std::uint64_t> lastGranule;
    bool ended = false;
    std::size_t pos = 0;
    if (b.empty()) return std::nullopt;
    while (pos < b.size()) {
        const auto page = readPage(b, pos);
        if (!page) return std::nullopt;
        // The first page picks the stream to measure. Pages with other serials must still pass
        // readPage, but are otherwise skipped.
        if (!serial) {
            const auto firstRate = vorbisRate(*page);
            if (!firstRate) return std::nullopt;
            rate = *firstRate;
            serial = page->serial;
        }
        if (page->serial == *serial) {
            if (ended) return std::nullopt;  // nothing may follow the last page
            if (page->granule != kNoGranule) {
                // Called only for its range check; the seconds are worked out once, from the last
                // position kept.
                if (!granuleSeconds(page->granule, rate)) return std::nullopt;
                lastGranule = page->granule;
            }
            ended = (page->flags & 0x04) != 0;
        }
        pos += page->size;
    }
    if (!ended || !lastGranule) return std::nullopt;
    return granuleSeconds(*lastGranule, rate);
}

std::optional<double> oggVorbisDurationFromEnds(ByteView head, ByteView tail) {
    const auto first = readPage(head, 0);
    if (!first) return std::nullopt;
    const auto rate = vorbisRate(*first);
    if (!rate) return std::nullopt;
    // The last page ends the file. A capture pattern may also sit inside a
    // page's body, so the candidate must be a whole page reaching the end.
    if (tail.size() < kPageHeaderBytes) return std::nullopt;
    // Searches backwards from the last offset where a header fits: with a 100-byte tail the first
    // pos is 73. Decrementing inside the test lets offset 0 be tried without the unsigned index
    // wrapping.
    for (std::size_t pos = tail.size() - kPageHeaderBytes + 1; pos-- > 0;) {
        if (!hasTag(tail, pos, "OggS")) continue;
        const auto page = readPage(tail, pos);
        if (!page || pos + page->size != tail.size()) continue;
        // Once a page reaching the end is found the search is over, whatever it holds. This is
        // stricter than the full walk, which accepts a file whose final page belongs to another
        // stream.
        if (page->serial != first->serial || !(page->flags & 0x04) || page->granule == kNoGranule)
            return std::nullopt;
        return granuleSeconds(page->granule, *rate);
    }
    return std::nullopt;
}

std::optional<double> oggVorbisDurationSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto end = in.tellg();
    // tellg gives -1 on failure; an empty file gives 0.
    if (end <= 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(end);
    // Caps a length at the file size, so the tail offset below cannot drop under zero. A 1000-byte
    // file is read whole twice; one of 100000 bytes has its tail read from 34693, enough for the
    // largest page.
    const auto span = [&](std::uint64_t length) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(length, size));
    };
    const auto head = readRange(in, 0, span(kMaxPageBytes));
    const auto tailBytes = span(kMaxPageBytes);
    const auto tail = readRange(in, size - tailBytes, tailBytes);
    if (!head || !tail) return std::nullopt;
    return oggVorbisDurationFromEnds(*head, *tail);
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
    // The first byte is the version. Version 0 has 32-bit times, putting the timescale at 12 and
    // the duration at 16; version 1 widens the two dates and the duration to 64 bits, moving them
    // to 20 and 24.
    if (p[0] == 0) {
        if (p.size() < 20) return std::nullopt;
        timescale = be32(p, 12);
        duration = be32(p, 16);
        // All ones means the duration is not known, in the width of each version.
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
    // A duration of 2500 at a timescale of 1000 gives 2.5 seconds.
    return static_cast<double>(duration) / timescale;
}

std::optional<double> mp4DurationSeconds(const std::string& path) {
    // The whole file is loaded because moov may stand before or after the media data.
    const auto data = readFile(path, kMaxProbeBytes);
    if (!data) return std::nullopt;
    return mp4DurationFromBytes(*data);
}

}  // namespace flagtable
