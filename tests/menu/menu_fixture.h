/*
 * Gives menu tests a running game built from the real scene builders, with short helpers to press
 * buttons and read back what happened. A test calls start once, which stores preferences, boots
 * the menu and runs a frame; after that it finds objects by name, clicks them and inspects traces,
 * logs and stored values.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu/SceneMaster.h"
#include "menu/options_scrollbar.h"
#include "platform/animator.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "scenes/scene_builders.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

// The shipped scenes at 60 fps, started at the menu.
struct MenuHarness {
    TestRuntime t{{{"Menu", buildMenuScene},
                   {"Velmora", buildGlobeScene},
                   {"Mini_Peli", buildMiniGameScene}}};

    // Boots the menu and runs its first frame (the start sequence).
    void start(const std::vector<std::pair<std::string, int>>& keys = {}) {
        // Stored before booting so that the menu's start code already sees these values.
        for (const auto& [key, value] : keys) t.prefs.setInt(key, value);
        t.boot("Menu");
        t.frames(1);
    }
    // Any object of that name in the loaded scenes, active or not.
    GameObject* named(const std::string& name) const {
        GameObject* found = nullptr;
        t.runtime->forEachObject([&](GameObject& o) {
            // The first match visited wins when several objects share a name.
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    // Throws for an unknown name, so a misspelt one fails with that name in the message and not
    // through a null pointer.
    GameObject& object(const std::string& name) const {
        GameObject* found = named(name);
        if (!found) throw std::runtime_error("no object " + name);
        return *found;
    }
    // This and the accessors below dereference the component directly, so the named object must
    // carry it.
    SceneMaster& master() const { return *object("Scene Master").getComponent<SceneMaster>(); }
    options_scrollbar& options() const {
        return *object("Options Panel").getComponent<options_scrollbar>();
    }
    Toggle& toggle(const std::string& name) const { return *object(name).getComponent<Toggle>(); }
    Image& cover() const { return *object("Cover").getComponent<Image>(); }
    bool click(const std::string& name) { return t.runtime->click(object(name)); }
    std::vector<double> traceTimes(const std::string& text) const {
        std::vector<double> times;
        for (const auto& line : t.output.traces)
            if (line.text == text) times.push_back(line.time);
        return times;
    }
    std::size_t logCount(const std::string& text) const {
        const auto logs = t.output.logTexts();
        return static_cast<std::size_t>(std::count(logs.begin(), logs.end(), text));
    }
    // Returns -1 for a key that was never stored, which looks the same as a stored -1.
    int key(const std::string& name) const { return t.prefs.getInt(name, -1); }
};

// Inheriting the harness lets test bodies call its helpers directly, and each test gets its own
// runtime; start still has to be called.
struct Menu : ::testing::Test, MenuHarness {};

}  // namespace flagtable::testing
