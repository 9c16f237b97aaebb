#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "globe/cameraController.h"
#include "platform/camera.h"
#include "scenes/scene_builders.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

// The real globe scene at 60 fps, started on its own with chosen settings.
struct GlobeHarness {
    TestRuntime t{{{"Menu", buildMenuScene},
                   {"Velmora", buildGlobeScene},
                   {"Mini_Peli", buildMiniGameScene}}};

    void start(std::vector<std::pair<std::string, int>> keys = {
                   {"useEurope", 1}, {"useAsia", 1}, {"useCountry", 1}}) {
        for (const auto& [key, value] : keys) t.prefs.setInt(key, value);
        t.boot("Velmora");
    }
    cameraController& controller() {
        // A test that leaves the globe scene by mistake must fail, not read freed memory.
        if (t.runtime->activeSceneName() != "Velmora")
            throw std::logic_error("the globe scene was left");
        return t.component<cameraController>("Main Camera");
    }
    // Any object of that name, active or not.
    GameObject* named(const std::string& name) const {
        GameObject* found = nullptr;
        t.runtime->forEachObject([&](GameObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    // Runs until the frame in which the play time runs out.
    void playUntilVibration() {
        const int before = t.backend.recorder().vibrations;
        t.framesUntil([&] { return t.backend.recorder().vibrations != before; }, 400 * 60,
                      "the play time running out");
    }
    void tap(Vec2 pixel = {640, 360}) {
        t.backend.queueTap(pixel);
        t.frames(1);
    }
    // Frames until the stage counter reaches `stage` (the stage before it has run).
    int framesUntilClickAmount(int stage, int limit = 2000) {
        return t.framesUntil([&] { return controller().clickAmount == stage; }, limit,
                             "stage counter " + std::to_string(stage));
    }
    std::vector<double> traceTimes(const std::string& text) const {
        std::vector<double> times;
        for (const auto& line : t.output.traces)
            if (line.text == text) times.push_back(line.time);
        return times;
    }
    std::vector<double> logTimes(const std::string& text) const {
        std::vector<double> times;
        for (const auto& line : t.output.logs)
            if (line.text == text) times.push_back(line.time);
        return times;
    }
};

struct GlobeRound : ::testing::Test, GlobeHarness {};

}  // namespace flagtable::testing
