#pragma once

// The real scenes brought to their busiest moments, for benchmarks.

#include <memory>

#include "globe/cameraController.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "scenes/scene_table.h"

namespace flagtable {

// The globe scene at the frame before a stage (2 to 5) of a reveal.
struct RoundBeforeStage {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    std::unique_ptr<Runtime> runtime;
    cameraController* controller = nullptr;

    explicit RoundBeforeStage(int stage) {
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
        while (controller->clickAmount != stage) runtime->runFrame();
        while (controller->time + runtime->deltaTime() < controller->timer) runtime->runFrame();
        runtime->runFrame();
    }
};

// The globe scene a second into its play time: the continents over the land.
struct RoundInPlayTime {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    std::unique_ptr<Runtime> runtime;

    RoundInPlayTime() {
        for (const auto& key : prefkeys::continents) prefs.set(key, 1);
        RuntimeOptions options;
        options.fixedFrameTime = backend.frameTime();
        runtime = std::make_unique<Runtime>(backend, prefs, buildSceneTable(), output, options);
        runtime->boot("Velmora");
        for (int frame = 0; frame < 60; ++frame) runtime->runFrame();
    }
};

struct RoundAtStageFour : RoundBeforeStage {
    RoundAtStageFour() : RoundBeforeStage(4) {}
};

// The capital quiz with four players at its first question.
struct QuizWithFourPlayers {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    std::unique_ptr<Runtime> runtime;

    QuizWithFourPlayers() {
        for (const auto& key : prefkeys::continents) prefs.set(key, 1);
        prefs.set(prefkeys::playerAmount, 4);
        RuntimeOptions options;
        options.fixedFrameTime = backend.frameTime();
        runtime = std::make_unique<Runtime>(backend, prefs, buildSceneTable(), output, options);
        runtime->boot("Mini_Peli");
        for (int frame = 0; frame < 120; ++frame) runtime->runFrame();
    }
};

}  // namespace flagtable
