#include <benchmark/benchmark.h>

#include "platform/draw_list_builder.h"
#include "scene_states.h"

namespace flagtable {
namespace {

template <class State>
void buildEachFrame(benchmark::State& state, State& scene) {
    scene.runtime->drawList();  // texts laid out once, as the frames before did
    for (auto _ : state) benchmark::DoNotOptimize(scene.runtime->drawList().signature);
    state.counters["items"] = static_cast<double>(scene.runtime->drawList().items.size());
}

// The whole walk with every text laid out afresh: a new typesetter each time,
// its fonts already read.
template <class State>
void buildWithFreshText(benchmark::State& state, State& scene) {
    const auto fonts = scene.runtime->resources().root() / "fonts";
    for (auto _ : state) {
        state.PauseTiming();
        Typesetter text(fonts, {});
        TextLayoutRequest warm;
        warm.text = "x";
        text.layout(warm);
        DrawListBuilder builder(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder.build(*scene.runtime, scene.runtime->screen()).signature);
    }
}

void GlobeStageFourDrawList(benchmark::State& state) {
    RoundAtStageFour round;
    buildEachFrame(state, round);
}
BENCHMARK(GlobeStageFourDrawList)->Unit(benchmark::kMicrosecond);

void GlobeStageFourTextLayout(benchmark::State& state) {
    RoundAtStageFour round;
    buildWithFreshText(state, round);
}
BENCHMARK(GlobeStageFourTextLayout)->Iterations(30)->Unit(benchmark::kMicrosecond);

void QuizFourPlayersDrawList(benchmark::State& state) {
    QuizWithFourPlayers quiz;
    buildEachFrame(state, quiz);
}
BENCHMARK(QuizFourPlayersDrawList)->Unit(benchmark::kMicrosecond);

void QuizFourPlayersTextLayout(benchmark::State& state) {
    QuizWithFourPlayers quiz;
    buildWithFreshText(state, quiz);
}
BENCHMARK(QuizFourPlayersTextLayout)->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
