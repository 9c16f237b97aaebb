/*
 * Checks the first menu on the layout screens in each language, with the information card open and
 * with it closed at 2 and at 6 players. bringTo drives a new harness to one of these states and
 * problemsOf applies the layout rules there. Two further tests cover what this takes for granted
 * or leaves out: that the open card covers the menu and keeps taps from it, and that resizing a
 * running menu gives the same objects as a start at the new size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/layout_cases.h"
#include "layout/layout_check.h"
#include "menu/menu_fixture.h"
#include "platform/draw_list.h"
#include "platform/object_dump.h"

namespace flagtable::testing {
namespace {

enum class MenuState { Information, TwoPlayers, SixPlayers };

constexpr MenuState kStates[] = {MenuState::Information, MenuState::TwoPlayers,
                                 MenuState::SixPlayers};

const char* stateName(MenuState state) {
    switch (state) {
        case MenuState::Information:
            return "with the information shown";
        case MenuState::TwoPlayers:
            return "closed, 2 players";
        case MenuState::SixPlayers:
            return "closed, 6 players";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new state is left out of the switch.
    return "";
}

std::string screenName(ScreenSize screen) {
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

// The object must sit on or under a Canvas.
ScreenRect onScreen(const MenuHarness& m, const GameObject& object) {
    return object.getComponentInParent<Canvas>()->rectOnScreen(object, m.t.runtime->screen());
}

// An object counts as within itself.
bool within(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

Vec2 centre(const ScreenRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The first menu of a launch a few seconds in, past the intro request and the
// start fade; the player count chosen as a player would, by a tap at an end
// of the slider.
void bringTo(MenuHarness& m, ScreenSize screen, const std::string& language, MenuState state) {
    // Screen and language are set before the start, so the menu comes up with them and not through
    // a later change.
    m.t.backend.setScreen(screen);
    m.t.prefs.setString("savedLanguage", language);
    m.start();
    m.t.runFor(3);
    // The checks here are fatal but end only this function, so a caller has to test for failure
    // itself before it goes on.
    ASSERT_EQ(m.t.component<UIGroup>("Info Panel").alpha, 1.0f);
    if (state == MenuState::Information) return;
    ASSERT_TRUE(m.click("Info Close"));
    const ScreenRect slider = onScreen(m, m.object("Player Slider"));
    // Two pixels in from the end: a slider that starts at x 100 and is 300 wide is tapped at 102
    // for 2 players and at 398 for 6.
    const float x = state == MenuState::TwoPlayers ? slider.x + 2 : slider.x + slider.w - 2;
    ASSERT_NE(m.t.runtime->tap({x, slider.y + slider.h / 2}), nullptr);
    m.t.frames(1);
    ASSERT_EQ(m.options().players, state == MenuState::TwoPlayers ? 2 : 6);
}

// The card is opaque and its dim takes every tap (see the test below), so the
// card and the menu behind it never meet on screen: with the information
// shown, each is checked with the other out of sight for the look.
std::vector<std::string> problemsOf(MenuHarness& m, MenuState state) {
    Runtime& runtime = *m.t.runtime;
    if (state != MenuState::Information) return layoutProblems(runtime, {});
    GameObject& menu = m.object("Menu Content");
    GameObject& info = m.object("Info Panel");
    // Both objects must be active again on return: the resize test dumps the objects right after
    // this call and compares them with a start on which nothing was switched off.
    menu.setActive(false);
    std::vector<std::string> problems = layoutProblems(runtime, {});
    menu.setActive(true);
    info.setActive(false);
    for (const std::string& problem : layoutProblems(runtime, {}))
        problems.push_back("behind the card: " + problem);
    info.setActive(true);
    return problems;
}

TEST(MenuLayout, EveryShapeLanguageAndStateKeepsTheRules) {
    int cases = 0;
    for (const ScreenSize screen : layoutScreens()) {
        for (const std::string& language : kLayoutLanguages) {
            for (const MenuState state : kStates) {
                MenuHarness m;
                ASSERT_NO_FATAL_FAILURE(bringTo(m, screen, language, state));
                const auto problems = problemsOf(m, state);
                EXPECT_TRUE(problems.empty()) << screenName(screen) << " " << language << ", "
                                              << stateName(state) << ":\n  " << joined(problems);
                ++cases;
            }
        }
    }
    // 17 screens, 6 languages and 3 states make 306 cases.
    EXPECT_EQ(cases, 17 * 6 * 3);
}

TEST(MenuLayout, TheInformationCardHidesTheMenuAndTakesItsTaps) {
    for (const ScreenSize screen : layoutScreens()) {
        MenuHarness m;
        ASSERT_NO_FATAL_FAILURE(bringTo(m, screen, "French", MenuState::Information));
        EXPECT_EQ(m.t.component<Image>("Info Card").color->a, 1.0f);
        const ScreenRect dim = onScreen(m, m.object("Info Dim"));
        // The dim must reach every screen edge, or a tap in an uncovered margin could get to the
        // menu.
        EXPECT_TRUE(dim.x <= 0 && dim.y <= 0 && dim.w >= static_cast<float>(screen.width) &&
                    dim.h >= static_cast<float>(screen.height))
            << screenName(screen);
        // A tap on the close button closes the card, as it should.
        const ScreenRect close = onScreen(m, m.object("Info Close"));
        const GameObject& menu = m.object("Menu Content");
        std::vector<std::pair<std::string, Vec2>> behind;
        int onClose = 0;
        m.t.runtime->forEachObject([&](GameObject& o) {
            const auto* control = o.getComponent<Selectable>();
            if (!control || !control->isActiveAndEnabled() || !within(o, menu)) return;
            const Vec2 at = centre(onScreen(m, o));
            // A rectangle of no size stands for the tap point. A menu control whose centre lies
            // under the close button is only counted, since a tap there would close the card and
            // spoil the taps that follow.
            if (ScreenRect{at.x, at.y, 0, 0}.intersects(close)) {
                ++onClose;
            } else {
                behind.emplace_back(o.name(), at);
            }
        });
        // The two groups must add up to 16 controls, so a search that finds too few cannot pass by
        // tapping nothing.
        EXPECT_EQ(behind.size() + onClose, 16u) << screenName(screen);
        for (const auto& [name, at] : behind)
            EXPECT_EQ(m.t.runtime->tap(at), nullptr) << screenName(screen) << " " << name;
        EXPECT_EQ(m.t.component<UIGroup>("Info Panel").alpha, 1.0f);
    }
}

// What a fresh start at that size shows in that state, geometry and all.
std::vector<std::string> freshDump(ScreenSize screen, MenuState state) {
    // This function returns a value, so gtest's fatal macros cannot be used in it; a failure
    // inside bringTo still fails the running test.
    MenuHarness m;
    bringTo(m, screen, "French", state);
    return dumpObjects(*m.t.runtime);
}

TEST(MenuLayout, AResizeLaysTheMenuOutAsAFreshStartAtThatSizeWould) {
    for (const MenuState state : kStates) {
        MenuHarness m;
        ASSERT_NO_FATAL_FAILURE(bringTo(m, {1280, 720}, "French", state));
        // One harness goes through both sizes, from 1280x720 to 720x1000 to 1600x600, so the
        // second comparison also shows that nothing is left over from the first resize.
        for (const ScreenSize screen : {ScreenSize{720, 1000}, ScreenSize{1600, 600}}) {
            m.t.backend.setScreen(screen);
            m.t.frames(1);
            const auto problems = problemsOf(m, state);
            EXPECT_TRUE(problems.empty()) << "resized to " << screenName(screen) << ", "
                                          << stateName(state) << ":\n  " << joined(problems);
            EXPECT_EQ(dumpObjects(*m.t.runtime), freshDump(screen, state))
                << "resized to " << screenName(screen) << ", " << stateName(state);
        }
    }
}

}  // namespace
}  // namespace flagtable::testing
