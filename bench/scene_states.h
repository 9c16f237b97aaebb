#pragma once

// The real scenes brought to their busiest moments, for benchmarks.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "globe/cameraController.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "scenes/scene_table.h"

namespace flagtable {

// A runtime over the real scenes at the headless backend's frame time, with
// every continent in play and `settings` more, booted into `scene` and run
// `frames` frames.
struct SceneRunning {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    std::unique_ptr<Runtime> runtime;

    SceneRunning(const char* scene,
                 std::initializer_list<std::pair<IntPrefKey, std::int32_t>> settings, int frames) {
        for (const auto& key : prefkeys::continents) prefs.set(key, 1);
        for (const auto& [key, value] : settings) prefs.set(key, value);
        RuntimeOptions options;
        options.fixedFrameTime = backend.frameTime();
        runtime = std::make_unique<Runtime>(backend, prefs, buildSceneTable(), output, options);
        runtime->boot(scene);
        for (int frame = 0; frame < frames; ++frame) runtime->runFrame();
    }
};

// The globe scene at the frame before a stage (2 to 5) of a reveal.
struct RoundBeforeStage : SceneRunning {
    cameraController* controller = nullptr;

    explicit RoundBeforeStage(int stage) : SceneRunning("Velmora", {{prefkeys::useCountry, 1}}, 1) {
        controller = runtime->find("Main Camera")->getComponent<cameraController>();
        controller->bigTime = controller->bigTimer - 0.1f;  // skip the play time
        while (!controller->timerPause) runtime->runFrame();
        backend.queueTap({640, 360});
        runtime->runFrame();
        while (controller->clickAmount != stage) runtime->runFrame();
        while (controller->time + runtime->deltaTime() < controller->timer) runtime->runFrame();
        runtime->runFrame();
    }
};

// The globe scene a second into its play time: the continents over the land.
struct RoundInPlayTime : SceneRunning {
    RoundInPlayTime() : SceneRunning("Velmora", {}, 60) {}
};

struct RoundAtStageFour : RoundBeforeStage {
    RoundAtStageFour() : RoundBeforeStage(4) {}
};

// The capital quiz with four players at its first question.
struct QuizWithFourPlayers : SceneRunning {
    QuizWithFourPlayers() : SceneRunning("Mini_Peli", {{prefkeys::playerAmount, 4}}, 120) {}
};

}  // namespace flagtable
