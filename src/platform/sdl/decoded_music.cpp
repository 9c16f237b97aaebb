/*
 * Decodes compressed music into a WAV copy whose name is computed from the compressed bytes alone,
 * so whoever looks a copy up reaches the same path with no index, given the same bytes and folder.
 */
#include "platform/sdl/decoded_music.h"

#include <cstdio>

#include "platform/hasher.h"
#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/wave_file_clip.h"

namespace flagtable {

std::filesystem::path decodedMusicFile(const std::filesystem::path& folder,
                                       std::span<const std::uint8_t> compressed) {
    Hasher hash;
    hash.bytes(compressed.data(), compressed.size());
    char name[24];
    // Sixteen zero-padded hex digits, ".wav" and the terminator take 21 of the 24 bytes.
    std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(hash.value()));
    return folder / name;
}

bool writeDecodedMusic(const std::filesystem::path& folder,
                       std::span<const std::uint8_t> compressed, std::string& error) {
    const auto whole = StreamedClip::decodeWhole({compressed.begin(), compressed.end()}, error);
    if (!whole) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return writeWaveFile(decodedMusicFile(folder, compressed), *whole, error);
}

}  // namespace flagtable
