#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include "globe/cameraController.h"
#include "platform/app_host.h"
#include "platform/host_output.h"
#include "platform/sdl/sdl_backend.h"
#include "scenes/scene_table.h"

namespace flagtable {
namespace {

double threadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The desktop's whole frame (input, game logic, the draw list, painting and
// the present) on the offscreen video driver, which puts no picture on a
// screen: the app's own share of a frame, without the X server's.
struct DesktopRound {
    std::unique_ptr<SdlBackend> backend;
    std::ostringstream out, err;
    StreamOutput output{out, err, false};
    std::unique_ptr<AppHost> host;
    std::string error;

    DesktopRound() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlConfig config;
        config.window = {1280, 720};
        config.hidden = true;
        config.software = true;
        config.vsync = false;
        config.audio = false;
        config.assetRoot = FLAGTABLE_SOURCE_ASSET_DIR;
        backend = SdlBackend::create(config, error);
        if (!backend) return;
        HostOptions options;
        options.startScene = "Velmora";
        options.fixedFrameTime = 1.0 / 60;
        options.settingsInMemory = true;
        options.sets = {{"useCountry", "1"}};
        host = std::make_unique<AppHost>(*backend, buildSceneTable(), output, options);
        host->boot();
    }
    ~DesktopRound() {
        host.reset();
        backend.reset();
    }
};

// A second of stage 2 after its camera move, when only the spinner turns.
void SpinnerFrameOnTheDesktop(benchmark::State& state) {
    DesktopRound round;
    if (!round.host) return state.SkipWithError(round.error.c_str());
    Runtime& runtime = round.host->runtime();
    auto* controller = runtime.find("Main Camera")->getComponent<cameraController>();
    controller->bigTime = controller->bigTimer - 0.1f;  // skip the play time
    while (!controller->timerPause) round.host->frame();
    round.backend->queueTap({640, 360});
    while (controller->clickAmount != 3) round.host->frame();
    for (int i = 0; i < 60 * 4; ++i) round.host->frame();  // past the zoom
    for (auto _ : state) {
        const double before = threadCpuMicroseconds();
        round.host->frame();
        state.SetIterationTime((threadCpuMicroseconds() - before) / 1e6);
    }
}
BENCHMARK(SpinnerFrameOnTheDesktop)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable

#endif
