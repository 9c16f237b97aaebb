/*
 * Times a full read of the world map from the asset directory and ends the benchmark with the
 * reader's own message as soon as a read yields no map.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "scenes/world_map.h"

namespace flagtable {
namespace {

void BM_ReadWorldMap(benchmark::State& state) {
    const std::string path = std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map";
    std::string error;
    for (auto _ : state) {
        auto map = readWorldMap(path, error);
        if (!map) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(map->countries.data());
    }
}
BENCHMARK(BM_ReadWorldMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable
