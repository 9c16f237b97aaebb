#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/sdl/scene_painter.h"
#include "scene_states.h"
#include "software_window.h"

namespace flagtable {
namespace {

constexpr int kZoomFrames = 125;  // 2 s at 60 frames a second, and a few still ones

// Frames one after another as the desktop's software renderer paints them
// into a window's pixels: the first, the median and the worst of the others.
void paintFrames(benchmark::State& state, const std::vector<DrawList>& frames) {
    const ScreenSize screen = frames.front().screen;
    const SoftwareWindow window(screen);
    if (!window.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    ScenePainter painter(window.renderer.get());
    std::vector<double> times;
    for (auto _ : state) {
        for (const DrawList& list : frames) {
            const auto start = std::chrono::steady_clock::now();
            painter.draw(list, {});
            SDL_RenderFlush(window.renderer.get());
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            times.push_back(took.count());
        }
        painter.forget();
    }
    // The very first frame also makes every picture; the others only draw.
    state.counters["first_ms"] = times.front();
    times.erase(times.begin());
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["pixels"] = screen.width * screen.height;
}

std::vector<DrawList> nextFrames(Runtime& runtime, int count) {
    std::vector<DrawList> frames;
    for (int i = 0; i < count; ++i) {
        runtime.runFrame();
        frames.push_back(runtime.drawList());
    }
    return frames;
}

// Stage 2's camera move, frame by frame.
void ZoomFramesPainted(benchmark::State& state) {
    RoundBeforeStage round(2);
    paintFrames(state, nextFrames(*round.runtime, kZoomFrames));
}
BENCHMARK(ZoomFramesPainted)->Iterations(8)->Unit(benchmark::kMillisecond);

// A second of stage 2 after its camera move, when only the spinner turns:
// most of a reveal's frames are such.
void SpinnerFramesPainted(benchmark::State& state) {
    RoundBeforeStage round(2);
    nextFrames(*round.runtime, kZoomFrames + 60);
    paintFrames(state, nextFrames(*round.runtime, 60));
}
BENCHMARK(SpinnerFramesPainted)->Iterations(8)->Unit(benchmark::kMillisecond);

// The first frame a new painter draws of a list: every picture made.
void paintFirstFrame(benchmark::State& state, const DrawList& list) {
    const SoftwareWindow window(list.screen);
    if (!window.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) {
        auto painter = std::make_unique<ScenePainter>(window.renderer.get());
        painter->draw(list, {});
        SDL_RenderFlush(window.renderer.get());
        // Its end waits for the overlap searches the frame began on workers.
        state.PauseTiming();
        painter.reset();
        state.ResumeTiming();
    }
}

// Of the reveal, before its zoom.
void FirstRoundFramePainted(benchmark::State& state) {
    RoundBeforeStage round(2);
    paintFirstFrame(state, round.runtime->drawList());
}
BENCHMARK(FirstRoundFramePainted)->Unit(benchmark::kMillisecond);

// Of the play time: the land and the continents over it.
void FirstPlayFramePainted(benchmark::State& state) {
    RoundInPlayTime round;
    paintFirstFrame(state, round.runtime->drawList());
}
BENCHMARK(FirstPlayFramePainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable

#endif
