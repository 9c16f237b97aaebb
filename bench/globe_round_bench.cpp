/*
 * Times the globe scene around stage 4 of a reveal: first the one frame that leaves the stage,
 * then the frames after it.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "scene_states.h"

namespace flagtable {
namespace {

void GlobeStageFourFrame(benchmark::State& state) {
    for (auto _ : state) {
        // That frame comes once in a round, so each iteration builds a new round, untimed.
        state.PauseTiming();
        auto round = std::make_unique<RoundAtStageFour>();
        state.ResumeTiming();
        round->runtime->runFrame();
        state.PauseTiming();
        // clickAmount goes from 4 to 5 in the stage's frame.
        if (round->controller->clickAmount != 5)
            state.SkipWithError("stage 4 did not run in the measured frame");
        round.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(GlobeStageFourFrame)->Iterations(40)->Unit(benchmark::kMicrosecond);

// The 0.8 s after stage 4, when every fade of the answer runs at once.
void GlobeAnswerFadeFrames(benchmark::State& state) {
    RoundAtStageFour round;
    round.runtime->runFrame();
    for (auto _ : state) round.runtime->runFrame();
    state.SetItemsProcessed(state.iterations());
}
// At 60 frames a second, 0.8 s is 48 frames.
BENCHMARK(GlobeAnswerFadeFrames)->Iterations(48)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
