#include <benchmark/benchmark.h>

#include "platform/draw_list_builder.h"
#include "scene_states.h"

namespace flagtable {
namespace {

template <class State>
void buildEachFrame(benchmark::State& state, State& scene) {
    scene.runtime->drawList();  // texts laid out once, as the frames before did
    // Marked changed each time: the walk a frame after a change takes.
    for (auto _ : state) {
        scene.runtime->markPictureChanged();
        benchmark::DoNotOptimize(scene.runtime->drawList().signature);
    }
    state.counters["items"] = static_cast<double>(scene.runtime->drawList().items.size());
}

// The whole walk with every text laid out afresh. Cold: a new typesetter each
// time (its fonts already read, its atlas empty), so every glyph is drawn too;
// warm: the glyphs are in the atlas, only the layouts were let go.
template <class State>
void buildWithFreshText(benchmark::State& state, State& scene, bool warmAtlas) {
    const auto fonts = scene.runtime->resources().root() / "fonts";
    Typesetter warm(fonts, {});
    DrawListBuilder(warm).build(*scene.runtime, scene.runtime->screen());
    for (auto _ : state) {
        state.PauseTiming();
        Typesetter cold(fonts, {});
        TextLayoutRequest first;
        first.text = "x";
        cold.layout(first);
        Typesetter& text = warmAtlas ? warm : cold;
        for (int frame = 0; frame < 200; ++frame) text.endFrame();  // every layout let go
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
    buildWithFreshText(state, round, state.range(0) != 0);
}
BENCHMARK(GlobeStageFourTextLayout)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond);

void QuizFourPlayersDrawList(benchmark::State& state) {
    QuizWithFourPlayers quiz;
    buildEachFrame(state, quiz);
}
BENCHMARK(QuizFourPlayersDrawList)->Unit(benchmark::kMicrosecond);

void QuizFourPlayersTextLayout(benchmark::State& state) {
    QuizWithFourPlayers quiz;
    buildWithFreshText(state, quiz, state.range(0) != 0);
}
BENCHMARK(QuizFourPlayersTextLayout)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
