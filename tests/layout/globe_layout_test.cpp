/*
 * Drives the globe scene through its moments on each screen shape and in each language, and holds
 * what is drawn at each stop against the layout rules. Every pairing gets a fresh harness, which
 * goes from the play time through the time-up to stage 4. From stage 2 on, the language's longest
 * capital is written over the scene's own, and at stage 4 the answer is replaced too, so the check
 * meets the worst lengths and not just those of the drawn country.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globe/globe_fixture.h"
#include "layout/layout_cases.h"
#include "layout/layout_check.h"

namespace flagtable::testing {
namespace {

const std::vector<std::pair<std::string, int>> kAllContinents{
    {"useEurope", 1},       {"useAsia", 1},    {"useAfrica", 1}, {"useSouthAmerica", 1},
    {"useNorthAmerica", 1}, {"useOceania", 1}, {"useCountry", 1}};

// The rules of the moment: the across-the-table texts always, and from stage 3
// on the drawn country (by its name of the moment) and its capital on screen.
LayoutRules rulesAt(GlobeHarness& g, int stage) {
    LayoutRules rules;
    rules.acrossTheTable = {"Answer", "Capital Text", "Spin Label"};
    if (stage >= 3)
        rules.worldOnScreen = {g.controller().m_country->name(), "Capital", "Capital Shadow",
                               "Capital Text"};
    return rules;
}

void expectFits(GlobeHarness& g, const LayoutRules& rules, const std::string& where) {
    const auto problems = layoutProblems(*g.t.runtime, rules);
    // Not fatal, so one bad shape or language does not hide the others.
    EXPECT_TRUE(problems.empty()) << where << ":\n  " << joined(problems);
}

// Each moment settles for a while before it is looked at; the waits between the
// stages are skipped through the controller's clock, the stages themselves run.
void nextStage(GlobeHarness& g, int stage) {
    cameraController& c = g.controller();
    // Leaves half a frame on the clock: the wait is all but over, and the change of stage itself
    // is left to the frames run next.
    c.time = c.timer - 0.5f * static_cast<float>(g.t.runtime->deltaTime());
    g.framesUntilClickAmount(stage + 1, 10);
    g.t.runFor(2.5);
}

TEST(GlobeLayout, EveryShapeLanguageAndMomentKeepsTheRules) {
    int looks = 0;
    for (const ScreenSize screen : layoutScreens()) {
        for (const std::string& language : kLayoutLanguages) {
            const LongestNames names = longestNames(language);
            const std::string at =
                std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " + language;
            GlobeHarness g;
            g.t.backend.setScreen(screen);
            g.t.prefs.setString("savedLanguage", language);
            g.start(kAllContinents);
            g.t.runFor(1);
            g.controller().bigTime = 150;
            g.t.frames(1);
            expectFits(g, rulesAt(g, 0), at + " in the play time");
            g.controller().bigTime = g.controller().bigTimer - 0.05f;
            g.playUntilVibration();
            g.t.runFor(1);
            expectFits(g, rulesAt(g, 0), at + " at the time-up");
            g.tap({screen.width * 0.5f, screen.height * 0.5f});
            g.t.runFor(2.5);
            expectFits(g, rulesAt(g, 1), at + " at stage 1");
            for (int stage = 2; stage <= 4; ++stage) {
                nextStage(g, stage);
                cameraController& c = g.controller();
                c.m_capital->findChild("Capital Text")->getComponent<TextLabel>()->text =
                    names.capital;
                // Stages 2 and 3 are looked at once, with the answer the scene chose; stage 4 once
                // for each of the longest names.
                const std::vector<std::string> answers =
                    stage == 4 ? names.countries : std::vector<std::string>{c.answer->text};
                for (const std::string& answer : answers) {
                    c.answer->text = answer;
                    // The labels were written from outside, so a frame passes before they are
                    // measured.
                    g.t.frames(1);
                    expectFits(g, rulesAt(g, stage),
                               at + " at stage " + std::to_string(stage) + ", " + answer);
                    ++looks;
                }
            }
        }
    }
    // 17 screens, 6 languages and 8 looks: one each at stages 2 and 3, six at stage 4. The count
    // fails if a language yields fewer than six countries, which the loop alone would pass over.
    EXPECT_EQ(looks, 17 * 6 * 8);
}

}  // namespace
}  // namespace flagtable::testing
