/*
 * Plays the quiz scene through the harness and checks how questions are drawn, which panels show,
 * how presses score or block, and how the scene is left. Taps go to the screen pixel of a button
 * and are handled in the next frame, while some tests call the manager, the score or the block
 * directly to reach a state faster. A right press shuts out taps for a while, so tests run time
 * forward before the next press. Players, slots and the right answer count from 1, list positions
 * from 0.
 */
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "minigame/minigame_fixture.h"
#include "platform/particle_effect.h"

namespace flagtable {
namespace {

using testing::Quiz;
using testing::QuizHarness;

// The order is shared with the lists in continentList, and a continent is named by its index in
// both.
constexpr std::array<const char*, 6> kContinentKeys{
    "useEurope", "useAsia", "useAfrica", "useSouthAmerica", "useNorthAmerica", "useOceania"};

// The array holds pointers, so just the chosen list is copied. The index must be below 6, since
// operator[] does not check it.
std::vector<GameObject*> continentList(MiniGameManager& m, std::size_t c) {
    const std::array<std::vector<GameObject*>*, 6> lists{
        &m.l_Europe, &m.l_Asia, &m.l_Africa, &m.l_SouthAmerica, &m.l_NorthAmerica, &m.l_Oceania};
    return *lists[c];
}

// The key is the part of the object's name before the first underscore, so "Denmark_X" gives
// "Denmark". A name without an underscore is returned whole, because find then gives npos and
// substr takes everything.
std::string keyOf(const GameObject& country) {
    return country.name().substr(0, country.name().find('_'));
}

// Asks 600 questions for each choice of continents and checks every one of them on all panels. The
// choices include single continents, where the pool is smallest, two together, and all six.
TEST(QuizQuestions, SixDifferentCountriesOfTheEnabledContinentsOnEveryPanel) {
    // Continent sets by index into the fixed continent order.
    const std::vector<std::vector<std::size_t>> cases{{0}, {5}, {2, 3}, {0, 1, 2, 3, 4, 5}};
    for (const auto& enabled : cases) {
        QuizHarness q;
        std::vector<std::pair<std::string, int>> keys;
        for (std::size_t c : enabled) keys.push_back({kContinentKeys[c], 1});
        q.start(4, keys);
        MiniGameManager& m = q.manager();

        // Maps each permitted country to its flag. The flag on a button is later compared as a
        // pointer, so it must be the very sprite object of the country, not an equal copy.
        std::map<std::string, std::shared_ptr<const Sprite>> allowed;
        for (std::size_t c = 0; c < 6; ++c) {
            const bool on = std::count(enabled.begin(), enabled.end(), c) == 1;
            for (GameObject* country : continentList(m, c)) {
                if (on) allowed[keyOf(*country)] = country->getComponent<Image>()->sprite;
                EXPECT_EQ(country->activeSelf(), on) << country->name();
            }
        }
        // Six different countries cannot be drawn from a smaller pool, so this has to hold before
        // any question is judged.
        ASSERT_GE(allowed.size(), 6u);

        std::array<int, 6> rightSlots{};
        // The limits at the end belong to this number. With one chance in six, 600 draws give a
        // mean of 100 and a standard deviation of about 9.1, the root of 600 * 1/6 * 5/6, so a
        // margin of 40 is about 4.4 deviations. Another number of questions needs other limits.
        constexpr int kQuestions = 600;
        for (int question = 0; question < kQuestions; ++question) {
            // The start of the scene has already set the first question, so reset is called from
            // the second one on.
            if (question > 0) m.reset();
            ASSERT_EQ(m.countries.size(), 6u);
            // A set drops duplicates, so a size of 6 means that no country appears twice.
            EXPECT_EQ(std::set<std::string>(m.countries.begin(), m.countries.end()).size(), 6u);
            for (int slot = 1; slot <= 6; ++slot) {
                const std::string& key = m.countries[static_cast<std::size_t>(slot - 1)];
                ASSERT_TRUE(allowed.count(key)) << key << " is not of an enabled continent";
                const std::string name = q.catalogue().GetCountryName(key);
                const auto buttons = q.t.runtime->findAllWithTag("button" + std::to_string(slot));
                EXPECT_EQ(buttons.size(), 4u + 3u + 2u) << "every layout's panel carries the slot";
                for (GameObject* button : buttons) {
                    EXPECT_EQ(button->getComponent<Image>()->sprite, allowed[key]);
                    EXPECT_EQ(button->child(0)->getComponent<TextLabel>()->text, name);
                }
            }
            ASSERT_GE(m.victoryNumber, 1);
            ASSERT_LE(m.victoryNumber, 6);
            ++rightSlots[static_cast<std::size_t>(m.victoryNumber - 1)];
            // The right answer counts from 1, so a victoryNumber of 3 is the country at index 2.
            // The capitals list runs parallel to the countries list.
            const std::string& rightKey =
                m.countries[static_cast<std::size_t>(m.victoryNumber - 1)];
            const std::string capital = q.catalogue().GetCapitalName(rightKey);
            EXPECT_EQ(m.question_text_up->text, capital);
            EXPECT_EQ(m.question_text_down->text, capital);
            EXPECT_EQ(q.t.output.logTexts().back(),
                      "Victory Number: " + std::to_string(m.victoryNumber) + ", " +
                          m.capitals[static_cast<std::size_t>(m.victoryNumber - 1)] + "-" +
                          rightKey);
        }
        // Even draw: 100 expected per slot; 60 and 140 lie beyond four standard deviations.
        for (int count : rightSlots) {
            EXPECT_GT(count, 60);
            EXPECT_LT(count, 140);
        }
    }
}

// The saved language is set before the start so that the first question is already in Finnish. The
// object names carry an English capital, and the label must come from the catalogue instead.
TEST_F(Quiz, QuestionLabelsAreLocalizedCapitalsNotTheEnglishNamePart) {
    t.prefs.setString("savedLanguage", "Finnish");
    start(2);
    MiniGameManager& m = manager();
    // The questions are random, so the fixed Finnish name is compared whenever Denmark happens to
    // be the answer. Many rounds make that likely, while the catalogue comparison runs in every
    // round.
    for (int i = 0; i < 200; ++i) {
        const std::string& key = m.countries[static_cast<std::size_t>(m.victoryNumber - 1)];
        const std::string& english = m.capitals[static_cast<std::size_t>(m.victoryNumber - 1)];
        EXPECT_EQ(m.question_text_up->text, catalogue().GetCapitalName(key));
        if (key == "Denmark") {
            EXPECT_EQ(m.question_text_up->text, "Kööpenhamina") << english;
        }
        // Drawing the next question comes last, because key and english are references into lists
        // that belong to the manager and may change with it.
        m.reset();
    }
    EXPECT_EQ(named("Back Button")->child(0)->getComponent<TextLabel>()->text, "Takaisin");
}

// Each layout is a child of the manager: child 2 for four players, child 3 for three and child 4
// for two. Other counts show none of them, and the scene must still run and accept a tap without a
// panel to receive it.
TEST(QuizLayouts, PlayerCountChoosesTheLayoutAndFourSlots) {
    struct Case {
        int players;
        int visibleChild;  // manager child shown, or -1
    };
    for (const Case c :
         {Case{4, 2}, Case{3, 3}, Case{2, 4}, Case{0, -1}, Case{5, -1}, Case{6, -1}}) {
        QuizHarness q;
        q.start(c.players);
        MiniGameManager& m = q.manager();
        for (int child = 2; child <= 4; ++child) {
            const auto* group =
                m.gameObject().child(static_cast<std::size_t>(child))->getComponent<UIGroup>();
            const bool shown = child == c.visibleChild;
            EXPECT_EQ(group->alpha, shown ? 1 : 0) << c.players << " players, child " << child;
            EXPECT_EQ(group->interactable, shown);
            // Hiding by alpha alone would leave an invisible layout that still takes taps, so all
            // three values have to change together.
            EXPECT_EQ(group->blocksTaps, shown);
        }
        EXPECT_EQ(m.cg_start->alpha, 0);
        EXPECT_FALSE(m.cg_start->interactable);
        if (c.visibleChild < 0) {
            EXPECT_TRUE(m.l_players.empty());
            // Nothing to press, and nothing breaks.
            q.tapAt({640, 360});
            q.t.runFor(1);
            continue;
        }
        // The list has four entries in every layout. With two players the third and fourth are
        // present but inactive, so the index of a player is n - 1 whatever the count.
        ASSERT_EQ(m.l_players.size(), 4u);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(m.l_players[static_cast<std::size_t>(n - 1)]->name(),
                      "Player " + std::to_string(n));
            EXPECT_EQ(m.l_players[static_cast<std::size_t>(n - 1)]->activeSelf(), n <= c.players);
        }
    }
}

// Presses reach the right panel through its rotation: each player scores by a
// tap on the pixel where that player's right flag is drawn.
TEST(QuizLayouts, TapsOnTurnedPanelsScoreForTheirPlayer) {
    for (int players : {2, 3, 4}) {
        QuizHarness q;
        q.start(players);
        for (int n = 1; n <= players; ++n) {
            // The flag's corner near the name: both flag and card count as the button.
            q.tapAt(q.pixelOf(q.answer(n, q.manager().victoryNumber), {50, -40}));
            // Players press in turn, so after player 2 the scores of 1 and 2 are one and the rest
            // are zero. A tap that reached another panel would break this pattern.
            for (int other = 1; other <= players; ++other)
                EXPECT_EQ(q.score(other).score, other <= n ? 1 : 0)
                    << players << " players, tap by " << n;
            // Taps are refused until 2 s after a right answer, and the next player's tap would be
            // lost without this wait.
            q.t.runFor(2.05);
        }
        // The name below the flag takes the press too.
        const int slot = q.manager().victoryNumber;
        // The label is the first child of the button, and a press on it is expected to count as a
        // press on the button itself.
        GameObject& name = *q.answer(1, slot).child(0);
        q.tapAt(q.pixelOf(name));
        EXPECT_EQ(q.score(1).score, 2) << players << " players";
    }
}

// Takes one question through a wrong press, a press by another player on the same slot, a press by
// the blocked player and a right press. On a button child 1 is the wrong mark and child 2 the
// right mark; on a panel child 6 is the blocking overlay.
TEST_F(Quiz, WrongPressMarksTheSlotEverywhereAndBlocksOnlyThePresser) {
    start(4);
    // The slot after the right one, going round: a right answer of 3 gives 4, and 6 gives 1. It
    // can never be the right slot.
    const int wrong = wrongSlot();
    const std::size_t logsBefore = t.output.logs.size();
    tapAnswer(2, wrong);
    EXPECT_EQ(logsFrom(logsBefore), std::vector<std::string>{"Player 2"});
    for (GameObject* button : t.runtime->findAllWithTag("button" + std::to_string(wrong))) {
        EXPECT_TRUE(button->child(1)->activeSelf()) << "wrong mark on every panel of every layout";
        EXPECT_FALSE(button->child(2)->activeSelf());
    }
    for (int slot = 1; slot <= 6; ++slot) {
        if (slot != wrong) {
            EXPECT_FALSE(answer(1, slot).child(1)->activeSelf());
        }
    }
    EXPECT_TRUE(panel(2).child(6)->activeSelf());
    EXPECT_FALSE(panel(1).child(6)->activeSelf());

    // Another player on the same marked slot: no block, no log line, no change.
    const std::size_t logsAfterFirst = t.output.logs.size();
    // The slot is already known to be wrong, so this press costs the third player nothing.
    tapAnswer(3, wrong);
    EXPECT_EQ(t.output.logs.size(), logsAfterFirst);
    EXPECT_FALSE(panel(3).child(6)->activeSelf());

    // The blocked player's taps land on the overlay, never on a button.
    const std::size_t tracesBefore = t.output.traces.size();
    // The tap is aimed at the right answer on purpose. If it got through the overlay it would
    // score, so the unchanged score and trace count show that it was stopped.
    tapAnswer(2, manager().victoryNumber);
    EXPECT_EQ(t.output.traces.size(), tracesBefore);
    EXPECT_EQ(score(2).score, 0);

    // The right press shows the right mark on the pressed button only.
    tapAnswer(4, manager().victoryNumber);
    // The buttons of all layouts are counted, so a right mark on a hidden layout would show up
    // here as well.
    int rightMarks = 0;
    for (GameObject* button :
         t.runtime->findAllWithTag("button" + std::to_string(manager().victoryNumber)))
        rightMarks += button->child(2)->activeSelf() ? 1 : 0;
    EXPECT_EQ(rightMarks, 1);
    EXPECT_TRUE(answer(4, manager().victoryNumber).child(2)->activeSelf());
}

// Calls the block directly, without a wrong press, and follows its fade in, hold and fade out on
// one panel.
TEST_F(Quiz, BlockSequenceTiming) {
    start(2);
    MiniGamePlayer& player = *panel(1).getComponent<MiniGamePlayer>();
    GameObject& block = *panel(1).child(6);
    Image& image = *block.getComponent<Image>();

    const double pressed = t.now();
    player.blockPlayer();
    EXPECT_TRUE(block.activeSelf()) << "shown at once";
    const int frames = t.framesUntil([&] { return image.color->a >= 0.6f; }, 600, "the block fade");
    // 0.6 at 1/0.3 per second is 0.18 s; the first step lands in the press's own call.
    EXPECT_EQ(frames, 10);
    const float reached = image.color->a;
    // Runs to 0.02 s before the 2 s mark, counted from the press, so the overlay must still be
    // fully held at this point.
    t.runFor(2 - (t.now() - pressed) - 0.02);
    EXPECT_EQ(image.color->a, reached) << "held";
    EXPECT_TRUE(block.activeSelf());
    t.framesUntil([&] { return !block.activeSelf(); }, 600, "the block ending");
    // The 2 s run from the press and include the fade in. Counted from the end of the fade they
    // would put the ending near 2.38 s, outside the tolerance.
    EXPECT_NEAR(t.now() - pressed, 2.0 + 0.2, 0.02);
    EXPECT_LE(image.color->a, 0.0f);

    // Starting at 0.6 or more, the fade-in ends at once and the hold still lasts 2 s.
    image.setAlpha(0.8f);
    const double again = t.now();
    player.blockPlayer();
    t.frames(3);
    EXPECT_EQ(image.color->a, 0.8f);
    t.runFor(1.9);
    EXPECT_EQ(image.color->a, 0.8f);
    t.framesUntil([&] { return !block.activeSelf(); }, 600, "the block ending");
    // The fade out has the same rate as the fade in, so from an alpha of 0.8 it takes 0.8 * 0.3 =
    // 0.24 s.
    EXPECT_NEAR(t.now() - again, 2.0 + 0.8 * 0.3, 0.03);
}

TEST_F(Quiz, RightAnswerPausesThenSetsTheNextQuestion) {
    start(3);
    // Three points set directly make the next one the fourth, which is one short of a win and lets
    // the round go on.
    for (int i = 0; i < 3; ++i) score(2).addScore();
    const int right = manager().victoryNumber;
    tapAnswer(1, wrongSlot());  // a wrong mark that the next question clears
    // The wrong press before this blocks player 1 alone and leaves taps open, so the right press
    // can follow in the next frame.
    tapAnswer(2, right);
    const double pressed = t.now();
    EXPECT_EQ(score(2).score, 4);
    for (int marker = 0; marker < 5; ++marker)
        EXPECT_EQ(score(2).scoreObjects[static_cast<std::size_t>(marker)]->activeSelf(),
                  marker < 4);
    EXPECT_FALSE(t.runtime->eventGateOpen()) << "taps refused at once";

    Image& flag = *answer(1, 1).getComponent<Image>();
    t.runFor(0.72);
    EXPECT_LE(flag.color->a, 0.0f) << "faded out by 0.7 s";
    const auto questionsBefore = logTimes("Victory Number: ").size();
    // The wait is what remains of the first second, whatever the earlier steps used up. The extra
    // millisecond keeps rounding from stopping one frame too soon.
    t.runFor(1.0 - (t.now() - pressed) + 0.001);
    const auto questions = logTimes("Victory Number: ");
    ASSERT_EQ(questions.size(), questionsBefore + 1);
    EXPECT_NEAR(questions.back() - pressed, 1.0, 1e-6);
    EXPECT_TRUE(t.runtime->findAllWithTag("mark").empty()) << "marks cleared for the new question";
    EXPECT_LT(flag.color->a, 1.0f) << "the new flags are set while the images fade back in";
    t.runFor(0.3);
    EXPECT_GE(flag.color->a, 1.0f);

    // Refused until 2 s after the press, then let through.
    t.runFor(1.95 - (t.now() - pressed));
    // The tap itself takes a frame and is handled at about 1.967 s, still inside the 2 s. The same
    // press just after 2 s scores, so the time is the only difference.
    tapAnswer(3, manager().victoryNumber);
    EXPECT_EQ(score(3).score, 0);
    t.runFor(2.0 - (t.now() - pressed) + 0.001);
    tapAnswer(3, manager().victoryNumber);
    EXPECT_EQ(score(3).score, 1);
}

// Four points are added directly, which avoids the pause after each right press, and the fifth
// comes from a real tap so that the win runs as it does in play.
TEST_F(Quiz, TheFifthPointWinsAndTheExitsFollow) {
    start(4);
    for (int i = 0; i < 4; ++i) score(3).addScore();
    auto& particles = t.component<ParticleEffect>("Canvas/Win Particles");
    const auto questions = logTimes("Victory Number: ").size();
    GameObject& globeExit = *manager().exitButtons.at(0);
    EXPECT_FALSE(globeExit.activeSelf());

    tapAnswer(3, manager().victoryNumber);
    const double won = t.now();
    EXPECT_EQ(score(3).score, 5);
    EXPECT_TRUE(panel(3).child(8)->activeSelf());
    EXPECT_FALSE(panel(1).child(8)->activeSelf());
    EXPECT_EQ(particles.timesPlayed(), 1);
    EXPECT_FALSE(t.runtime->eventGateOpen());

    // The two short waits close in on 1.5 s from both sides: the exit is hidden 0.02 s before it
    // and visible 0.01 s after it.
    t.runFor(1.5 - 0.02);
    EXPECT_FALSE(globeExit.activeSelf());
    t.runFor(0.03);
    EXPECT_TRUE(globeExit.activeSelf());
    EXPECT_TRUE(manager().exitButtons.at(1)->activeSelf());
    EXPECT_TRUE(t.runtime->eventGateOpen());
    EXPECT_NEAR(t.now() - won, 1.5, 0.02);
    // Three seconds is well past the one second after which a normal right answer brings a new
    // question.
    t.runFor(3);
    EXPECT_EQ(logTimes("Victory Number: ").size(), questions) << "no question after a win";

    // The buttons are not locked: a further right press counts, without a second win.
    tapAnswer(1, manager().victoryNumber);
    EXPECT_EQ(score(1).score, 1);
    tapAnswer(3, manager().victoryNumber);
    t.runFor(2.1);
    tapAnswer(3, manager().victoryNumber);
    // The bound is a minimum because the press directly after player 1's may fall into the pause,
    // and this test does not settle whether it counts.
    EXPECT_GE(score(3).score, 6);
    EXPECT_EQ(particles.timesPlayed(), 1);
    for (GameObject* marker : score(3).scoreObjects) EXPECT_TRUE(marker->activeSelf());
}

// Marker i is lit while i is below the score, so five points light indexes 0 to 4, and any further
// marker stays dark.
TEST_F(Quiz, ScoreMarkersFollowTheScore) {
    start(2);
    ScoreManager& s = score(2);
    ASSERT_GE(s.scoreObjects.size(), 5u);
    for (int i = 0; i < 5; ++i) s.addScore();
    for (std::size_t i = 0; i < s.scoreObjects.size(); ++i)
        EXPECT_EQ(s.scoreObjects[i]->activeSelf(), i < 5);
    s.resetScore();
    EXPECT_EQ(s.score, 0);
    for (GameObject* marker : s.scoreObjects) EXPECT_FALSE(marker->activeSelf());
}

TEST(QuizExit, LeavingToTheGlobeStopsTheMusicFirstEveryExitRestartsIt) {
    for (const int target : {1, 0}) {
        QuizHarness q;
        q.start(2);
        q.t.runFor(1.2);  // the start fade is over
        // Remembering the count here, with no frame run after the call, separates what the button
        // does at once from what follows later.
        const std::size_t tracesBefore = q.t.output.traces.size();
        q.manager().BUTTON_loadScene(target);
        const double pressed = q.t.now();
        const auto traces = q.t.output.traceTexts();
        const std::vector<std::string> firstStep(traces.begin() + static_cast<long>(tracesBefore),
                                                 traces.end());
        const std::vector<std::string> globeStops{"sound stop MusicStart", "sound stop MusicLoop",
                                                  "sound fade MusicRound 1 0"};
        // Going to the globe stops the start and loop music and fades the round music at once.
        // Going to the menu leaves no trace at all in this first step.
        EXPECT_EQ(firstStep, target == 1 ? globeStops : std::vector<std::string>{}) << target;

        Image& cover = q.t.component<Image>("Canvas/Screen Fader");
        q.t.runFor(1.05);
        EXPECT_GT(cover.color->a, 0.99f);
        EXPECT_TRUE(cover.gameObject().activeSelf());

        const std::string destination = target == 1 ? "Velmora" : "Menu";
        // The limit of 180 frames is 3 s, far beyond the expected change, so a scene that never
        // leaves fails the test instead of hanging it.
        q.t.framesUntil([&] { return q.t.runtime->activeSceneName() != "Mini_Peli"; }, 3 * 60,
                        "leaving the quiz");
        EXPECT_EQ(q.t.runtime->activeSceneName(), destination);
        const auto loads = q.traceTimes("scene load " + destination);
        const auto music = q.traceTimes("sound play MusicStart 0");
        ASSERT_EQ(loads.size(), 1u);
        ASSERT_EQ(music.size(), 1u) << "the start music's second step runs before the scene change";
        // The sum is about 1.217 s: 1.1 s, one frame, and another 0.1 s.
        EXPECT_NEAR(loads[0] - pressed, 1.1 + 1.0 / 60 + 0.1, 0.02);
        EXPECT_EQ(music[0], loads[0]);
        // Its later step, the loop music, belongs to the lasting sequencer.
        q.t.runFor(17.5);
        EXPECT_EQ(q.traceTimes("sound play MusicLoop 0").size(), 1u);
    }
}

TEST(QuizExit, ExitButtonsAndBackButtonCarryTheirScenes) {
    for (const auto& [name, scene] :
         {std::pair{"Exit Globe", "Velmora"}, std::pair{"Back Button", "Menu"}}) {
        QuizHarness q;
        q.start(2);
        GameObject* control = q.named(name);
        // The globe exit is hidden until someone wins, so it is switched on here to be clicked
        // without playing a round.
        control->setActive(true);
        ASSERT_TRUE(q.t.runtime->click(*control));
        // Leaving takes about 1.217 s, so the new scene is active by this time.
        q.t.runFor(1.5);
        EXPECT_EQ(q.t.runtime->activeSceneName(), scene) << name;
    }
}

TEST(QuizPool, NoContinentEnabledLeavesTheSlotsEmptyWithoutHanging) {
    QuizHarness q;
    // The empty list replaces the harness's default, which would switch Europe on.
    q.start(4, {});
    EXPECT_TRUE(q.manager().countries.empty());
    // A right answer is between 1 and 6, so 0 means that no question has been set.
    EXPECT_EQ(q.manager().victoryNumber, 0);
    EXPECT_TRUE(q.t.runtime->findAllWithTag("button1").empty());
    EXPECT_TRUE(q.logTimes("Victory Number: ").empty());
    // Asking again must return as well, since there are still no countries to draw six from, and
    // the frames after it must run without a question.
    q.manager().reset();
    q.t.runFor(0.5);
}

}  // namespace
}  // namespace flagtable
