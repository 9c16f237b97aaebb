#pragma once

// Checksums as the PNG and Ogg formats define them, written into fuzzed bytes so that a
// probe's checksum test passes and the rest of it is reached.

#include <cstdint>
#include <vector>

namespace flagtable::fuzz {

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Ogg's CRC: polynomial 0x04C11DB7 unreflected, no final xor, its own field read as zero.
inline std::uint32_t oggCrc(const std::uint8_t* page, std::size_t size) {
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= std::uint32_t{i >= 22 && i < 26 ? std::uint8_t{0} : page[i]} << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return c;
}

// The IHDR chunk's CRC over its type and 13 data bytes, big-endian after them.
inline void mendPngHeaderCrc(std::vector<std::uint8_t>& b) {
    if (b.size() < 33) return;
    const std::uint32_t crc = crc32(b.data() + 12, 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// Every whole page from the start, while the bytes go on being pages.
inline void mendOggPageCrcs(std::vector<std::uint8_t>& b) {
    std::size_t pos = 0;
    while (b.size() - pos >= 27 && b[pos] == 'O' && b[pos + 1] == 'g' && b[pos + 2] == 'g' &&
           b[pos + 3] == 'S') {
        const std::size_t segments = b[pos + 26];
        if (b.size() - pos - 27 < segments) return;
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += b[pos + 27 + i];
        if (b.size() - pos < size) return;
        const std::uint32_t crc = oggCrc(b.data() + pos, size);
        for (int i = 0; i < 4; ++i) b[pos + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        pos += size;
    }
}

}  // namespace flagtable::fuzz
