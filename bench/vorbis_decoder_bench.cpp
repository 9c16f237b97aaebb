#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vorbis_decoder.h"
#if FLAGTABLE_HAS_SDL
#include "platform/sdl/decoded_music.h"
#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/wave_file_clip.h"
#endif

namespace flagtable {
namespace {

std::vector<std::uint8_t> shippedClip(const char* name) {
    const auto path =
        std::filesystem::path(FLAGTABLE_SOURCE_ASSET_DIR) / "audio" / (std::string(name) + ".ogg");
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Native decode time of each music clip; the browser backend decodes them
// once on load, so this bounds the wait before music can start.
void BM_DecodeMusicClip(benchmark::State& state, const char* name) {
    const std::vector<std::uint8_t> file = shippedClip(name);
    for (auto _ : state) {
        const auto pcm = decodeVorbisFloat(file);
        if (pcm.outcome != DecodeOutcome::Whole) {
            state.SkipWithError(pcm.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(pcm.samples.data());
    }
}
BENCHMARK_CAPTURE(BM_DecodeMusicClip, MusicStart, "MusicStart")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeMusicClip, MusicLoop, "MusicLoop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeMusicClip, MusicRound, "MusicRound")->Unit(benchmark::kMillisecond);

#if FLAGTABLE_HAS_SDL
// The desktop's decoding of music that loops, to the 16-bit samples it plays
// from memory, where the music has no decoded copy.
void BM_DecodeLoopMusicWhole(benchmark::State& state) {
    const std::vector<std::uint8_t> file = shippedClip("MusicLoop");
    for (auto _ : state) {
        std::string error;
        const auto clip = StreamedClip::decodeWhole(file, error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(clip->samples.data());
    }
}
BENCHMARK(BM_DecodeLoopMusicWhole)->Unit(benchmark::kMillisecond);

// A pass of the same music from its decoded copy, read as the audio thread
// reads it (the file in the system's cache, as it is after the first pass).
void BM_PlayLoopMusicFromItsDecodedCopy(benchmark::State& state) {
    const std::vector<std::uint8_t> file = shippedClip("MusicLoop");
    const auto folder = std::filesystem::temp_directory_path() / "flagtable-bench-music";
    std::string error;
    if (!writeDecodedMusic(folder, file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto clip = WaveFileClip::open(decodedMusicFile(folder, file), error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (std::size_t at = 1; at < clip->frames();) {
            const auto run = clip->run(at, 16384);
            if (run.empty()) break;
            benchmark::DoNotOptimize(run.data());
            at += run.size() / 2;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlayLoopMusicFromItsDecodedCopy)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace flagtable
