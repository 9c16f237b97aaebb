#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/sdl/triangle_runs.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

// The whole land's runs of pixels on one thread, as a zoom finds them each
// frame: from close over a country out to its continent on a 1280x720
// screen, 60 frames an iteration.
void LandRunsThroughAZoom(benchmark::State& state) {
    std::string error;
    const auto map =
        readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    if (!map) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Vec2> vertices;
    std::vector<std::uint32_t> indices;
    const auto append = [&](const std::vector<float>& v, const std::vector<std::uint16_t>& i) {
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) vertices.push_back({v[k], v[k + 1]});
        for (const auto index : i) indices.push_back(first + index);
    };
    for (const auto& shape : map->background) append(shape.vertices, shape.indices);
    for (const auto& country : map->countries) append(country.vertices, country.indices);
    constexpr int kWidth = 1280, kHeight = 720, kFrames = 60;
    const Vec2 at{40, 10};  // map units: over Africa
    std::vector<TriangleRuns::GroupExtent> extents(TriangleRuns::groupsOf(indices));
    TriangleRuns runs;
    bool measure = true;
    std::size_t pixels = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // From 80 pixels a map unit down to 12.8 (100 units across).
            const float scale = 80.0f - (80.0f - 12.8f) * static_cast<float>(frame) / (kFrames - 1);
            const Affine2D toScreen{
                scale, 0, 0, scale, kWidth / 2.0f - at.x * scale, kHeight / 2.0f - at.y * scale};
            const auto& rects = runs.cover({vertices, indices, toScreen, kHeight}, extents, measure,
                                           {0, 0, kWidth, kHeight});
            measure = false;
            for (const auto& r : rects) pixels += static_cast<std::size_t>(r.w) * r.h;
        }
    }
    benchmark::DoNotOptimize(pixels);
}
BENCHMARK(LandRunsThroughAZoom)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable

#endif
