#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vorbis_decoder.h"

namespace flagtable {
namespace {

// Native decode time of each music clip; the browser backend decodes them
// once on load, so this bounds the wait before music can start.
void BM_DecodeMusicClip(benchmark::State& state, const char* name) {
    const auto path =
        std::filesystem::path(FLAGTABLE_SOURCE_ASSET_DIR) / "audio" / (std::string(name) + ".ogg");
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(in), {});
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

}  // namespace
}  // namespace flagtable
