/*
 * Plays a quiz to one of three moments, writes the longest names of a language into its labels and
 * lets the layout checker report broken rules. One test walks the whole grid of screens,
 * languages, player counts and moments with a new harness for each combination. The other keeps a
 * single game and changes the screen size under it. The labels are overwritten once the game has
 * filled them, so the layout is judged on the longest texts and not on those the question drew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/layout_cases.h"
#include "layout/layout_check.h"
#include "minigame/minigame_fixture.h"

namespace flagtable::testing {
namespace {

enum class QuizMoment { Question, AfterWrongAnswer, Win };

const char* momentName(QuizMoment moment) {
    switch (moment) {
        case QuizMoment::Question:
            return "at a question";
        case QuizMoment::AfterWrongAnswer:
            return "after a wrong answer";
        case QuizMoment::Win:
            return "at the win";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

// The quiz at that moment, its names the longest of the language.
void bringTo(QuizHarness& q, int players, QuizMoment moment, const LongestNames& names) {
    q.start(players, {{"useEurope", 1},
                      {"useAsia", 1},
                      {"useAfrica", 1},
                      {"useSouthAmerica", 1},
                      {"useNorthAmerica", 1},
                      {"useOceania", 1}});
    q.t.runFor(1.5);
    if (moment == QuizMoment::AfterWrongAnswer) q.tapAnswer(1, q.wrongSlot());
    if (moment == QuizMoment::Win) {
        // Four points are added directly and the tap on the right slot brings the last one, so the
        // win comes through the game's own answer path.
        for (int i = 0; i < 4; ++i) q.score(1).addScore();
        q.tapAnswer(1, q.manager().victoryNumber);
        q.t.runFor(1.6);
    }
    for (int player = 1; player <= players; ++player) {
        for (int slot = 1; slot <= 6; ++slot) {
            // Slots count from 1 and the names from 0, so slot 6 takes countries.at(5); at()
            // throws if the language has fewer than six names.
            q.answer(player, slot).findChild("Name")->getComponent<TextLabel>()->text =
                names.countries.at(static_cast<std::size_t>(slot - 1));
        }
    }
    for (const char* label : {"Question Down", "Question Up"}) {
        GameObject* shown = q.t.runtime->find(label);  // the active layout's
        // A failure here returns from bringTo only; the calling test carries on.
        ASSERT_TRUE(shown) << label;
        shown->getComponent<TextLabel>()->text = names.capital;
    }
}

TEST(QuizLayout, EveryShapeLanguageAndMomentKeepsTheRules) {
    LayoutRules rules;
    rules.acrossTheTable = {"Question Down", "Question Up"};
    int cases = 0;
    for (const ScreenSize screen : layoutScreens()) {
        for (const std::string& language : kLayoutLanguages) {
            const LongestNames names = longestNames(language);
            for (const int players : {2, 3, 4}) {
                for (const QuizMoment moment :
                     {QuizMoment::Question, QuizMoment::AfterWrongAnswer, QuizMoment::Win}) {
                    QuizHarness q;
                    // Screen and language are set before bringTo() starts the game, so it opens
                    // with them.
                    q.t.backend.setScreen(screen);
                    q.t.prefs.setString("savedLanguage", language);
                    bringTo(q, players, moment, names);
                    const auto problems = layoutProblems(*q.t.runtime, rules);
                    EXPECT_TRUE(problems.empty())
                        << screen.width << "x" << screen.height << " " << language << ", "
                        << players << " players " << momentName(moment) << ":\n  "
                        << joined(problems);
                    ++cases;
                }
            }
        }
    }
    // Catches a loop that ran over a shorter list than expected: 17 screens, 6 languages, 3 player
    // counts and 3 moments make 918 cases. A new screen or language means a new product here.
    EXPECT_EQ(cases, 17 * 6 * 3 * 3);
}

TEST(QuizLayout, AResizeDuringAQuestionLaysTheTableOutAgain) {
    QuizHarness q;
    const LongestNames names = longestNames("Finnish");
    bringTo(q, 4, QuizMoment::Question, names);
    LayoutRules rules;
    rules.acrossTheTable = {"Question Down", "Question Up"};
    // Taken on the harness's starting screen. The list below ends with 1280x720, where the same
    // pixel is expected again.
    const Vec2 before = q.pixelOf(q.answer(2, 1));
    for (const ScreenSize screen : {ScreenSize{720, 1000}, ScreenSize{1600, 600},
                                    ScreenSize{1080, 2340}, ScreenSize{1280, 720}}) {
        q.t.backend.setScreen(screen);
        q.t.frames(1);
        EXPECT_TRUE(layoutProblems(*q.t.runtime, rules).empty())
            << screen.width << "x" << screen.height << ":\n  "
            << joined(layoutProblems(*q.t.runtime, rules));
        // The three other sizes must move the answer, which shows that the table really was laid
        // out anew.
        if (screen.width != 1280) {
            EXPECT_NE(q.pixelOf(q.answer(2, 1)), before) << screen.width;
        }
    }
    EXPECT_EQ(q.pixelOf(q.answer(2, 1)), before) << "back where it was";
    q.tapAnswer(2, q.manager().victoryNumber);
    EXPECT_EQ(q.score(2).score, 1) << "taps follow the new layout";
}

}  // namespace
}  // namespace flagtable::testing
