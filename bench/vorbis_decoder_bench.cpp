#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vorbis_decoder.h"
#if FLAGTABLE_HAS_SDL
#include "platform/sdl/streamed_clip.h"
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
// from memory: the one big piece of work in the play time's first minute.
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
#endif

}  // namespace
}  // namespace flagtable
