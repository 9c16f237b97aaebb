#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "localization/countrycode.h"
#include "minigame/MiniGameManager.h"
#include "minigame/MiniGamePlayer.h"
#include "minigame/ScoreManager.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "scenes/scene_builders.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

// The real quiz scene at 60 fps, started on its own. The scenes it leaves to
// carry only the basics, so a test of the way out depends on nothing else.
struct QuizHarness {
    TestRuntime t{
        {{"Menu", addSceneBasics}, {"Velmora", addSceneBasics}, {"Mini_Peli", buildMiniGameScene}}};

    void start(int players, std::vector<std::pair<std::string, int>> keys = {{"useEurope", 1}}) {
        t.prefs.setInt("PlayerAmount", players);
        for (const auto& [key, value] : keys) t.prefs.setInt(key, value);
        t.boot("Mini_Peli");
        t.frames(1);
    }
    MiniGameManager& manager() const {
        return *t.runtime->findWithTag("minimanager")->getComponent<MiniGameManager>();
    }
    countrycode& catalogue() const { return *t.runtime->findObjectOfType<countrycode>(); }
    GameObject& panel(int player) const { return *manager().l_players.at(player - 1); }
    ScoreManager& score(int player) const {
        return *panel(player).child(7)->getComponent<ScoreManager>();
    }
    // The answer button of that slot on a player's panel.
    GameObject& answer(int player, int slot) const {
        GameObject* found = nullptr;
        t.runtime->forEachObject([&](GameObject& o) {
            if (!found && o.tag() == "button" + std::to_string(slot) &&
                o.getComponentInParent<MiniGamePlayer>() ==
                    panel(player).getComponent<MiniGamePlayer>())
                found = &o;
        });
        return *found;
    }
    // Any object of that name, active or not.
    GameObject* named(const std::string& name) const {
        GameObject* found = nullptr;
        t.runtime->forEachObject([&](GameObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    // Screen pixels of a point of an object's rectangle, through every rotation above it.
    Vec2 pixelOf(const GameObject& object, Vec2 local = {}) const {
        const Canvas* canvas = object.getComponentInParent<Canvas>();
        return canvas->toScreen(t.runtime->screen()).apply(object.matrixToRoot().apply(local));
    }
    // A real press at the pixel, handled in the next frame's input phase.
    void tapAt(Vec2 pixel) {
        t.backend.queueTap(pixel);
        t.frames(1);
    }
    void tapAnswer(int player, int slot) { tapAt(pixelOf(answer(player, slot))); }
    int wrongSlot() const { return manager().victoryNumber % 6 + 1; }
    std::vector<std::string> logsFrom(std::size_t first) const {
        const auto all = t.output.logTexts();
        return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
    }
    std::vector<double> traceTimes(const std::string& text) const {
        std::vector<double> times;
        for (const auto& line : t.output.traces)
            if (line.text == text) times.push_back(line.time);
        return times;
    }
    std::vector<double> logTimes(const std::string& prefix) const {
        std::vector<double> times;
        for (const auto& line : t.output.logs)
            if (line.text.rfind(prefix, 0) == 0) times.push_back(line.time);
        return times;
    }
};

struct Quiz : ::testing::Test, QuizHarness {};

}  // namespace flagtable::testing
