#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace flagtable {

// Cheap header-only looks at media files, for sprite sizes and clip lengths
// where nothing decodes them (headless runs, asset checks). Every probe
// returns nothing for a damaged, truncated or foreign file instead of
// guessing, and never reads past the bytes it was given.

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

using ByteView = std::span<const std::uint8_t>;

// From the IHDR chunk (its CRC included); only the first 33 bytes are read.
std::optional<ImageSize> pngSize(const std::string& path);
std::optional<ImageSize> pngSizeFromBytes(ByteView bytes);

// Last granule position of the Vorbis stream over the identification
// header's sample rate. From whole bytes every page must be whole, pass its
// CRC, and the stream must reach its end-of-stream page.
std::optional<double> oggVorbisDurationFromBytes(ByteView bytes);
// The same from a file's two ends only, so that a clip's length costs two
// small reads: `head` starts with the identification page and `tail` ends
// with the end-of-stream page; both pages must pass their CRCs, the pages
// between are not read. The file probe reads at most an Ogg page's largest
// size (64 KiB) from each end.
std::optional<double> oggVorbisDurationFromEnds(ByteView head, ByteView tail);
std::optional<double> oggVorbisDurationSeconds(const std::string& path);

// moov/mvhd duration over its timescale (version 0 or 1). The file must
// start with ftyp and its top-level boxes must end exactly at the end.
std::optional<double> mp4DurationSeconds(const std::string& path);
std::optional<double> mp4DurationFromBytes(ByteView bytes);

}  // namespace flagtable
