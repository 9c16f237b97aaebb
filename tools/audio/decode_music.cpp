// Writes the decoded copy of each music clip given (see decoded_music.h) into
// a folder and removes the copies of clips no longer given. Run by the build:
//   flagtable_decode_music FOLDER CLIP.ogg...
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>

#include "platform/media_probe.h"
#include "platform/regular_file.h"
#include "platform/sdl/decoded_music.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/vorbis_decoder.h"

// Returns 2 for wrong usage and 1 at the first clip that fails, which is before the cleanup, so a
// failed run removes no old copies. A folder with no clips is accepted, and then every entry in it
// is up for removal.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER CLIP.ogg...\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    std::set<fs::path> written;
    for (int i = 2; i < argc; ++i) {
        const auto seconds = flagtable::oggVorbisDurationSeconds(argv[i]);
        if (!seconds) {
            std::fprintf(stderr, "%s: not a whole Ogg Vorbis file\n", argv[i]);
            return 1;
        }
        // Clips this short get no copy. Since they aren't put in written either, a copy left from
        // before is removed below.
        if (*seconds <= flagtable::MixerAudio::kMusicLongerThanSeconds) continue;
        const flagtable::FileRead read =
            flagtable::readRegularFile(argv[i], flagtable::kMaxVorbisFileBytes);
        if (!read.bytes) {
            std::fprintf(stderr, "%s %s\n", argv[i], read.reason.c_str());
            return 1;
        }
        // Only a view: read has to stay alive as long as bytes is used.
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(read.bytes->data()),
                              read.bytes->size());
        std::string error;
        if (!flagtable::writeDecodedMusic(folder, bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 1;
        }
        written.insert(flagtable::decodedMusicFile(folder, bytes));
    }
    std::error_code ec;
    // A folder that does not exist gives an empty range through ec, so a run that wrote nothing
    // ends normally. Failed removals don't change the exit code either.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!written.contains(entry.path())) fs::remove(entry.path(), ec);
    }
    return 0;
}
