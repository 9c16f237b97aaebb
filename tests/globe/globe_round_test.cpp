/*
 * Plays rounds of the globe scene through a harness and checks what happens in which frame: the
 * end of the play time, the stages after a tap, ignored presses, the draw of a country, the
 * vanishing tiles, the fades and the spin. The controller's clickAmount links the tests: it stands
 * at 1 until a tap counts, goes up by one as a stage runs, and is back at 1 after stage 6. Waiting
 * for a count of 3, 4 or 5 therefore stops just after stage 2, 3 or 4. The usual order is start(),
 * playUntilVibration() and then tap(), because a tap during play time is ignored.
 */
#include <cmath>

#include "globe/globe_fixture.h"
#include "platform/animator.h"

namespace flagtable {
namespace {

using testing::GlobeHarness;
using testing::GlobeRound;

TEST_F(GlobeRound, PlayTimeEndsWithOneMusicFadeThenTheVibration) {
    start();
    playUntilVibration();
    // The play clock sums float frame times: 300 s land two frames late at 60 fps.
    EXPECT_NEAR(t.now(), 300.0, 0.05);
    EXPECT_TRUE(controller().timerPause);
    EXPECT_EQ(controller().bigTime, 0);
    // The list holds one time for each trace with this text, so its size tells how often the fade
    // took effect and its entries tell when.
    const auto fades = traceTimes("sound fade MusicLoop 5 0");
    ASSERT_EQ(fades.size(), 1u) << "fade() is called every frame of the last 5 s but acts once";
    EXPECT_NEAR(fades[0], t.now() - 5, 0.02);
    const auto effect = traceTimes("sound play Sound_FX 0");
    ASSERT_EQ(effect.size(), 1u);
    // Measured from the fade and not from 300 s, so a tight tolerance works although the summed
    // clock ends a little late.
    EXPECT_NEAR(effect[0], fades[0] + 5, 1e-6);
    EXPECT_TRUE(named("Tap Indicator")->activeInHierarchy());
    t.runFor(1);
    EXPECT_FALSE(named("Ball")->activeInHierarchy()) << "the ball faded out and hid";
    EXPECT_EQ(named("Ball Holder")->getComponent<Animator>()->triggersSet().back(), "exit");
}

TEST_F(GlobeRound, StagesFollowTheTapAndTheStageInterval) {
    start();
    playUntilVibration();
    t.runFor(1);
    tap();
    const double stageOne = t.now();
    // Exact equality works because the tap's frame is the last one run: the log carries the clock
    // value that t.now() still returns.
    EXPECT_EQ(logTimes("country: 1").front(), stageOne)
        << "a counted tap runs stage 1 in its frame";
    EXPECT_EQ(controller().clickAmount, 2);
    EXPECT_TRUE(named("Flag")->activeInHierarchy());
    const std::string key = controller().m_country->name();
    // Stage 1 logs the country's name last. The name read here is the one that must be back after
    // stage 6, although stage 3 changes it in between.
    EXPECT_EQ(t.output.logTexts()[t.output.logTexts().size() - 1], key);
    {
        // A close look: the country's rectangle fills much of the map window and lies within it.
        const Camera& camera = *t.runtime->mainCamera();
        // An orthographic camera shows twice its size in height, so 720 pixels cover 2 * size
        // units; a size of 5 would give 72 pixels a unit. The corners below become fractions of
        // the 1280 x 720 screen, with the camera at its middle, to be compared with the map
        // window.
        const float ppu = 720.0f / (2 * camera.orthographicSize);
        const Vec3 eye = camera.gameObject().worldPosition();
        const Vec3 at = controller().m_country->worldPosition();
        const Vec2 half = controller().m_country->rectSize() * 0.5f;
        const Vec2 min{((at.x - half.x - eye.x) * ppu + 640) / 1280,
                       ((at.y - half.y - eye.y) * ppu + 360) / 720};
        const Vec2 max{((at.x + half.x - eye.x) * ppu + 640) / 1280,
                       ((at.y + half.y - eye.y) * ppu + 360) / 720};
        const Vec2 windowMin = controller().mapWindowMin, windowMax = controller().mapWindowMax;
        EXPECT_GE(min.x, windowMin.x);
        EXPECT_GE(min.y, windowMin.y);
        EXPECT_LE(max.x, windowMax.x);
        EXPECT_LE(max.y, windowMax.y);
        // The larger of the two shares counts, because a long, narrow country can fill the window
        // in one direction only.
        EXPECT_GT(std::max((max.x - min.x) / (windowMax.x - windowMin.x),
                           (max.y - min.y) / (windowMax.y - windowMin.y)),
                  0.3f);
    }

    // The stage clock reaches 10 s in the 600th pass; the stage runs in the pass that sees it.
    EXPECT_EQ(framesUntilClickAmount(3), 601) << "stage 2 ten seconds after stage 1";
    EXPECT_TRUE(controller().viewContinent);
    EXPECT_EQ(framesUntilClickAmount(4), 601);
    EXPECT_NE(controller().m_country->name(), "") << "stage 3 renames the shape";
    // Kept because stage 4 must write this same text into the answer.
    const std::string localized = controller().m_country->name();
    EXPECT_EQ(framesUntilClickAmount(5), 601);
    EXPECT_EQ(controller().answer->text, localized);
    EXPECT_EQ(t.output.logTexts().back(), "Flag Holder") << "stage 4 logs the flag's parent";
    EXPECT_FALSE(controller().thingsRunning);

    t.runFor(3);
    tap();
    EXPECT_EQ(controller().clickAmount, 6) << "stage 5 in the tap's frame";
    // One second is 60 frames, and one more pass sees the clock at its limit, just as ten seconds
    // take 601. The tolerance allows one frame either way.
    EXPECT_NEAR(framesUntilClickAmount(1), 61, 1) << "stage 6 one second after stage 5";
    EXPECT_EQ(controller().m_country->name(), key);
    EXPECT_FALSE(named("Flag")->activeInHierarchy());

    const double stageSix = t.now();
    playUntilVibration();
    EXPECT_NEAR(t.now() - stageSix, 300.0, 0.05) << "the next play time starts at stage 6";
}

TEST_F(GlobeRound, IgnoredPressesChangeNothing) {
    start();
    // Inside the reserved corner but clear of the back button, which would leave the scene.
    const Vec2 corner{1280 * 0.99f, 720 * 0.19f};
    tap();  // during play time
    EXPECT_EQ(controller().clickAmount, 1);
    playUntilVibration();
    tap(corner);
    EXPECT_EQ(controller().clickAmount, 1) << "the reserved corner never counts";
    // This press misses the corner by its x alone: its y of 72 pixels is lower than the 136.8 of
    // the corner press that was just refused.
    tap({1280 * 0.87f, 720 * 0.1f});
    EXPECT_EQ(controller().clickAmount, 2) << "just outside the corner counts";
    // Each turn presses while the stage clock is running, sees the count unmoved, and then lets
    // the clock bring on the next stage. The loop leaves the count at 5, where a press counts
    // again.
    for (int stage = 2; stage <= 4; ++stage) {
        tap();
        EXPECT_EQ(controller().clickAmount, stage) << "presses during stages 1 to 3 are ignored";
        framesUntilClickAmount(stage + 1);
    }
    tap();
    EXPECT_EQ(controller().clickAmount, 6);
    tap();
    EXPECT_EQ(controller().clickAmount, 6) << "presses in the closing second are ignored";
}

TEST_F(GlobeRound, ACornerPressSkipsThatFramesStageTime) {
    // Counts the frames from the tap that runs stage 5 until stage 6 has run, in a harness of its
    // own so that the two runs share nothing. The corner press uses up a frame before the counting
    // starts, so that frame is added by hand. As it adds no time to the stage clock, the run with
    // the press comes out one frame longer.
    const auto framesToStageSix = [](bool cornerPress) {
        GlobeHarness round;
        round.start();
        round.playUntilVibration();
        round.tap();
        for (int stage = 3; stage <= 5; ++stage) round.framesUntilClickAmount(stage);
        round.tap();
        if (cornerPress) round.tap({1280 * 0.99f, 720 * 0.19f});  // clear of the back button
        return round.framesUntilClickAmount(1) + (cornerPress ? 1 : 0);
    };
    EXPECT_EQ(framesToStageSix(true), framesToStageSix(false) + 1);
}

TEST_F(GlobeRound, TriviaChoiceFollowsTheKeys) {
    // Two settings and where they lead: the country alone reveals the answer, the capital alone
    // opens the mini-game, and both together leave it to chance.
    struct Case {
        int country, capital;
        const char* expect;
    };
    for (const Case c : {Case{1, 0, "reveal"}, Case{0, 1, "mini-game"}, Case{1, 1, "random"}}) {
        GlobeHarness round;
        round.start({{"useEurope", 1}, {"useCountry", c.country}, {"useCapital", c.capital}});
        round.playUntilVibration();
        round.tap();
        const double tapped = round.t.now();
        // Read before more time passes, because the choice is made and logged in the tap's own
        // frame.
        const auto logs = round.t.output.logTexts();
        const bool random = std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
            return l.rfind("random scene: ", 0) == 0;
        });
        EXPECT_EQ(random, std::string(c.expect) == "random") << c.country << c.capital;
        const int stage = round.controller().clickAmount;
        // The load comes half a second after the tap, so after 0.6 s a missing load means that the
        // reveal was chosen.
        round.t.runFor(0.6);
        const auto loads = round.traceTimes("scene load Mini_Peli");
        const bool loadedMiniGame = !loads.empty();
        if (std::string(c.expect) == "reveal") {
            EXPECT_FALSE(loadedMiniGame);
        }
        if (std::string(c.expect) == "mini-game") {
            EXPECT_TRUE(loadedMiniGame);
        }
        if (random) {
            // The outcome of a random choice is left open. The test asks only that a logged 1 goes
            // with a load of the mini-game, and its absence with none.
            const bool chose = std::count(logs.begin(), logs.end(), "random scene: 1") == 1;
            EXPECT_EQ(chose, loadedMiniGame);
        }
        // A tap that opens the mini-game leaves the count at 1, while a reveal runs stage 1 and
        // moves it to 2.
        EXPECT_EQ(stage, loadedMiniGame ? 1 : 2);
        if (loadedMiniGame) {
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_NEAR(loads[0] - tapped, 0.5, 1.0 / 60 + 1e-9)
                << "the cover's wait before the change";
            EXPECT_EQ(round.t.runtime->activeSceneName(), "Mini_Peli");
            EXPECT_EQ(round.t.prefs.getString("lastScene"), "Velmora");
            // The globe scene never checks the menu's toggles.
            EXPECT_EQ(round.t.prefs.getInt("useAsia", -1), -1);
        } else {
            EXPECT_EQ(round.t.runtime->activeSceneName(), "Velmora");
        }
    }
}

TEST_F(GlobeRound, DrawNeverRepeatsAndIsTwoLevel) {
    start({{"useEurope", 1}, {"useOceania", 1}, {"useCountry", 1}});
    auto& c = controller();
    std::map<std::string, int> counts;
    int europe = 0;
    std::string previous;
    // Half of the draws is 14000 for each continent. One flat draw over all 59 countries would
    // give Europe about 21400 and each country about 475, which is outside the limits checked
    // below.
    constexpr int kDraws = 28000;
    for (int i = 0; i < kDraws; ++i) {
        c.getRandomCountry();
        const std::string name = c.m_country->name();
        ASSERT_NE(name, previous) << "draw " << i;
        previous = name;
        ++counts[name];
        if (c.m_continent->name() == "Europe") ++europe;
        // Only the drawn continent's shape stays active.
        ASSERT_TRUE(c.m_continent->activeSelf());
        ASSERT_EQ(
            t.runtime->find(c.m_continent->name() == "Europe" ? "Globe/Oceania" : "Globe/Europe"),
            nullptr);
    }
    EXPECT_NEAR(europe, kDraws / 2, kDraws * 0.02) << "each continent is equally likely";
    // 45 European countries share half the draws, 14 Oceanian ones the other half.
    EXPECT_NEAR(counts["Finland"], kDraws / 2.0 / 45, 90);
    EXPECT_NEAR(counts["Fiji"], kDraws / 2.0 / 14, 150);
    // count() looks the name up without adding it, whereas operator[] would insert a missing name
    // with 0.
    EXPECT_EQ(counts.count("Japan"), 0u) << "disabled continents take no part";
    EXPECT_EQ(t.runtime->find("Globe/Asia/Japan"), nullptr) << "their country shapes are hidden";
}

TEST_F(GlobeRound, TilesVanishOnTheirScheduleWithRisingTicks) {
    for (const float effects : {1.0f, 0.0f}) {
        GlobeHarness round;
        round.t.prefs.setFloat("volumeSFX", effects);
        round.start();
        round.playUntilVibration();
        round.tap();
        const double stageOne = round.t.now();
        // The waits, rounded up to whole frames, come to about 29.03 s, so 30 s are enough for all
        // 100 tiles.
        round.t.runFor(30);
        const auto ticks = round.traceTimes("sound play Sound_FX2 0");
        int hidden = 0;
        for (GameObject* box : round.controller().l_flagBox) hidden += box->activeSelf() ? 0 : 1;
        EXPECT_EQ(round.controller().l_flagBox.size(), 100u);
        EXPECT_EQ(hidden, 100) << "every tile goes, with or without sound";
        if (effects == 0) {
            EXPECT_TRUE(ticks.empty()) << "silence when effects are off";
            continue;
        }
        ASSERT_EQ(ticks.size(), 100u);
        EXPECT_NEAR(ticks.front() - stageOne, 0.35, 1e-6);
        // Each wait ends in the first frame that reaches it, so at 60 fps the
        // nominal 28.9 s round up frame by frame.
        double quantized = 0;
        // A wait of 0.34 s is 20.4 frames and takes 21, while 0.35 s is 21 frames already. Taking
        // off 1e-4 before rounding up keeps float noise from adding a frame to such a whole
        // number.
        for (int j = 1; j <= 100; ++j)
            quantized += std::ceil(cameraController::tileWait(j) * 60 - 1e-4) / 60;
        EXPECT_NEAR(ticks.back() - stageOne, quantized, 1e-6);
        std::vector<std::string> volumes;
        // The prefix is 23 characters long, so what is left of the trace is the volume as text.
        for (const auto& line : round.t.output.traces)
            if (line.text.rfind("sound volume Sound_FX2 ", 0) == 0)
                volumes.push_back(line.text.substr(23));
        ASSERT_EQ(volumes.size(), 100u);
        EXPECT_EQ(volumes.front(), "0.01");
        EXPECT_EQ(volumes[49], "0.5");
        EXPECT_EQ(volumes.back(), "1");
    }
    // The schedule has 60 waits of 0.35 s, 19 that shrink by a hundredth each from 0.34 to 0.16,
    // and 21 of 0.15: 21 + 4.75 + 3.15 = 28.9. The four single checks below pin the places where
    // one part passes into the next.
    float sum = 0;
    for (int j = 1; j <= 100; ++j) sum += cameraController::tileWait(j);
    EXPECT_NEAR(sum, 28.9f, 1e-4);
    EXPECT_FLOAT_EQ(cameraController::tileWait(60), 0.35f);
    EXPECT_FLOAT_EQ(cameraController::tileWait(61), 0.34f);
    EXPECT_FLOAT_EQ(cameraController::tileWait(79), 0.16f);
    EXPECT_FLOAT_EQ(cameraController::tileWait(80), 0.15f);
}

TEST_F(GlobeRound, FadesEndWhereTheyShould) {
    start();
    playUntilVibration();
    tap();
    auto& c = controller();
    // The country is fully transparent in the frame of stage 1 and opaque about a second later;
    // the extra tenth lets the last step of the fade land.
    EXPECT_NEAR(c.m_country->getComponent<Image>()->color->a, 0, 1e-6);
    t.runFor(1.1);
    EXPECT_NEAR(c.m_country->getComponent<Image>()->color->a, 1, 1e-3);
    framesUntilClickAmount(4);
    t.runFor(1);
    EXPECT_NEAR(c.m_capital->getComponent<Image>()->color->a, 1, 1e-3)
        << "the capital marker shows";
    framesUntilClickAmount(5);
    t.runFor(1);
    EXPECT_EQ(c.m_continent->getComponent<Image>()->color->a, 0)
        << "the continent ends at exactly 0";
    // The marker ends as transparent black, its shadow and text as transparent white, so the whole
    // colour is compared and not just the alpha.
    EXPECT_EQ(c.m_capital->getComponent<Image>()->color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(c.m_capital->findChild("Capital Shadow")->getComponent<Image>()->color,
              (Color{1, 1, 1, 0}));
    EXPECT_EQ(c.m_capital->findChild("Capital Text")->getComponent<TextLabel>()->color,
              (Color{1, 1, 1, 0}));
    EXPECT_EQ(c.answer->color->a, 1);
    EXPECT_TRUE(c.endPlayArrow->activeSelf());
    EXPECT_EQ(c.text_whileSpin->color->a, 0) << "the spin label fades opposite to the end arrow";
}

TEST_F(GlobeRound, SpinRunsDuringTheRevealExceptWhileTheCameraMoves) {
    start();
    GameObject* spinner = named("Spinner");
    t.frames(1);
    // The spin reads the flag the controller set in the frame before.
    const float first = spinner->localRotationZ();
    // One frame at 40 degrees a second is 40 / 60, or about 0.67 degrees.
    EXPECT_NEAR(first, 40.0f / 60, 1e-4);
    t.runFor(10);
    EXPECT_EQ(spinner->localRotationZ(), first) << "still during play time";
    playUntilVibration();
    tap();
    const float before = spinner->localRotationZ();
    t.runFor(5);
    EXPECT_NEAR(spinner->localRotationZ() - before, 200, 1) << "40 degrees a second";
    // Stage 2 sets off the camera's move. The angle taken one frame later must hold for 1.9 s and
    // must have grown half a second after that, so the move has to end between those two points.
    framesUntilClickAmount(3);
    t.frames(1);
    const float moving = spinner->localRotationZ();
    t.runFor(1.9);
    EXPECT_EQ(spinner->localRotationZ(), moving) << "still while the camera moves";
    t.runFor(0.5);
    EXPECT_GT(spinner->localRotationZ(), moving);
    const Vec3 camera = t.runtime->mainCamera()->gameObject().worldPosition();
    const cameraController::View view = controller().continentView();
    EXPECT_NEAR(t.runtime->mainCamera()->orthographicSize, view.size, 1e-3)
        << "the zoom ends at the continent's view";
    // The pan moves part of the way: its curve parameter only reaches 0.5.
    EXPECT_LT(std::abs(camera.x - view.centre.x) + std::abs(camera.y - view.centre.y), 1);
}

}  // namespace
}  // namespace flagtable
