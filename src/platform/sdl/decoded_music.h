#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace flagtable {

// Music is decoded when the program is built (tools/audio/decode_music.cpp),
// so that playing it costs a file read rather than a decode: stb_vorbis takes
// about 1.2 ms of CPU for each second of music. Each music file's frames,
// exactly as the stream decoder gives them, go in a WAV file in a folder
// beside the program, named after a hash of the compressed bytes, so that a
// file changed or replaced since the build finds no copy and is decoded as it
// plays.

inline constexpr char kDecodedMusicFolder[] = "decoded-music";

std::filesystem::path decodedMusicFile(const std::filesystem::path& folder,
                                       std::span<const std::uint8_t> compressed);

// Decodes one compressed file whole into its copy in `folder`; false, with the
// reason in `error`, when it cannot be decoded or written.
bool writeDecodedMusic(const std::filesystem::path& folder,
                       std::span<const std::uint8_t> compressed, std::string& error);

}  // namespace flagtable
