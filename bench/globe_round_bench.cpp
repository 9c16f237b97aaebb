#include <benchmark/benchmark.h>

#include <memory>

#include "globe/cameraController.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "scenes/scene_table.h"

namespace flagtable {
namespace {

// The real globe scene, brought to the frame before stage 4 of a reveal.
struct RoundAtStageFour {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    std::unique_ptr<Runtime> runtime;
    cameraController* controller = nullptr;

    RoundAtStageFour() {
        for (const auto& key : prefkeys::continents) prefs.set(key, 1);
        prefs.set(prefkeys::useCountry, 1);
        RuntimeOptions options;
        options.fixedFrameTime = backend.frameTime();
        runtime = std::make_unique<Runtime>(backend, prefs, buildSceneTable(), output, options);
        runtime->boot("Velmora");
        runtime->runFrame();
        controller = runtime->find("Main Camera")->getComponent<cameraController>();
        controller->bigTime = controller->bigTimer - 0.1f;  // skip the play time
        while (!controller->timerPause) runtime->runFrame();
        backend.queueTap({640, 360});
        runtime->runFrame();
        while (controller->clickAmount != 4) runtime->runFrame();
        while (controller->time + runtime->deltaTime() < controller->timer) runtime->runFrame();
        runtime->runFrame();
    }
};

void GlobeStageFourFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto round = std::make_unique<RoundAtStageFour>();
        state.ResumeTiming();
        round->runtime->runFrame();
        state.PauseTiming();
        if (round->controller->clickAmount != 5) state.SkipWithError("stage 4 did not run in the measured frame");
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
BENCHMARK(GlobeAnswerFadeFrames)->Iterations(48)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
