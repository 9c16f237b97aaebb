/*
 * Checks the menu scene by starting it on prepared preferences, pressing its controls or calling
 * its methods, and reading back toggles, stored keys, logs and traces. Preferences that matter at
 * the start have to be set before the scene starts. Fades, exits and scene loads run over several
 * frames, so those tests note the time of the press, run the clock forward and compare trace times
 * with about a frame of tolerance. A test that goes through several cases from a clean state
 * builds a new harness for each, because stored keys would otherwise carry over.
 */
#include <cmath>
#include <limits>

#include "menu/menu_fixture.h"
#include "platform/ease_curve.h"
#include "platform/script.h"

namespace flagtable::testing {
namespace {

// The first six entries stand in the same order as kContinentKeys, and the tests pair the two
// lists by index. A change to the order in one list needs the same change in the other.
const char* const kEightToggles[] = {
    "Europe Toggle",        "Asia Toggle",    "Africa Toggle",         "South America Toggle",
    "North America Toggle", "Oceania Toggle", "Country Trivia Toggle", "Capital Trivia Toggle"};
const char* const kContinentKeys[] = {"useEurope",       "useAsia",         "useAfrica",
                                      "useSouthAmerica", "useNorthAmerica", "useOceania"};

// A missing key and a stored 0 both show as a toggle that is off, so the test asks for the key
// itself: showing the menu must not write the continent, country or rotation choices. The player
// count and the mini-game value are the ones expected in the store.
TEST_F(Menu, FreshInstallShowsEverythingOffButSoundAndStoresOnlyThePanelsValues) {
    start();
    for (const char* name : kEightToggles) EXPECT_FALSE(toggle(name).isOn()) << name;
    EXPECT_TRUE(toggle("Rotation Toggle").isOn()) << "the rotation toggle keeps its scene state";
    EXPECT_FALSE(master().mutedSFX->enabled());
    EXPECT_FALSE(master().mutedMusic->enabled());
    for (const char* k : kContinentKeys) EXPECT_FALSE(t.prefs.has(k)) << k;
    EXPECT_FALSE(t.prefs.has("useCountry"));
    EXPECT_FALSE(t.prefs.has("useRotation"));
    EXPECT_EQ(key("PlayerAmount"), 4);
    EXPECT_EQ(key("MiniGame"), 1);
    EXPECT_EQ(options().players, 4);
    // The pictures start at two players, so a count of 4 uses index 4 - 2 = 2.
    EXPECT_EQ(options().peopleImg->mesh, options().people[2]);
    EXPECT_EQ(object("Player Count").getComponent<TextLabel>()->text, "4");
    EXPECT_TRUE(t.runtime->programState<SceneMasterState>().testi);
    EXPECT_EQ(logCount("scenemaster start"), 1u);
    // Every menu label found and filled.
    for (const auto& line : t.output.logTexts())
        EXPECT_EQ(line.rfind("No menu label", 0), std::string::npos) << line;
    EXPECT_EQ(object("Play Text").getComponent<TextLabel>()->text, "Play");
    EXPECT_EQ(object("t_UseSouthAmerica").getComponent<TextLabel>()->text, "South America");
    EXPECT_EQ(object("text_info").getComponent<TextLabel>()->text->rfind("Welcome!", 0), 0u);
}

// The zero volumes go in before the start, since the muted marks and the first volume traces are
// expected to come from stored values. The stored 2 for the country key shows that a toggle tests
// for exactly 1, not for any value other than zero.
TEST_F(Menu, StoredChoicesAndMutedSoundComeBackAndTheStartMusicStillRunsSilently) {
    t.prefs.setFloat("volumeSFX", 0);
    t.prefs.setFloat("volumeMusicLoopAndStart", 0);
    t.prefs.setFloat("volumeMusicRound", 0);
    start({{"useAsia", 1}, {"useOceania", 1}, {"useCapital", 1}, {"useCountry", 2}});
    EXPECT_TRUE(toggle("Asia Toggle").isOn());
    EXPECT_TRUE(toggle("Oceania Toggle").isOn());
    EXPECT_TRUE(toggle("Capital Trivia Toggle").isOn());
    EXPECT_FALSE(toggle("Country Trivia Toggle").isOn()) << "only 1 counts as on";
    EXPECT_FALSE(toggle("Europe Toggle").isOn());
    EXPECT_TRUE(master().mutedSFX->enabled());
    EXPECT_TRUE(master().mutedMusic->enabled());
    t.runFor(0.2);
    const auto traces = t.output.traceTexts();
    const std::vector<std::string> expected{
        "sound stop MusicStart",     "sound stop MusicLoop",      "sound stop MusicRound",
        "sound volume Sound_FX 0",   "sound volume MusicStart 0", "sound volume MusicLoop 0",
        "sound volume MusicRound 0", "sound stop MusicLoop",      "sound volume MusicStart 0",
        "sound volume MusicLoop 0",  "sound play MusicStart 0"};
    // Other traces, such as scene loads, are dropped so that the comparison concerns sound alone.
    std::vector<std::string> sounds;
    for (const auto& line : traces)
        if (line.rfind("sound ", 0) == 0) sounds.push_back(line);
    // Comparing whole lists pins the order as well as the content. The volume of the start music
    // is set to 0 before the music is played, so it runs on time without being heard.
    EXPECT_EQ(sounds, expected);
}

TEST_F(Menu, EveryToggleIsStoredAtOnceWithNoCheck) {
    start();
    const std::pair<const char*, const char*> rows[] = {{"Europe Toggle", "useEurope"},
                                                        {"Asia Toggle", "useAsia"},
                                                        {"Africa Toggle", "useAfrica"},
                                                        {"South America Toggle", "useSouthAmerica"},
                                                        {"North America Toggle", "useNorthAmerica"},
                                                        {"Oceania Toggle", "useOceania"},
                                                        {"Country Trivia Toggle", "useCountry"},
                                                        {"Capital Trivia Toggle", "useCapital"},
                                                        {"Rotation Toggle", "useRotation"}};
    for (const auto& [name, stored] : rows) {
        // Reading the state first lets one loop serve both starting states. The rotation toggle
        // starts on, so its two clicks store 0 and then 1, while a toggle that starts off stores 1
        // and then 0.
        const bool was = toggle(name).isOn();
        ASSERT_TRUE(click(name)) << name;
        EXPECT_EQ(key(stored), was ? 0 : 1) << name;
        ASSERT_TRUE(click(name));
        EXPECT_EQ(key(stored), was ? 1 : 0) << name;
    }
    // All off again is allowed while the menu shows.
    for (const char* k : kContinentKeys) EXPECT_EQ(key(k), 0);
}

// Leaving the menu with nothing to ask about is prevented by toggleCountCheck, which corrects the
// choices itself. With no continent on it switches all six on, and with no usable trivia kind it
// switches flag questions on. A capital toggle that is set but hidden by its parent does not count
// as usable, so that case ends with the country toggle on and a toggleAmount of 0.
TEST_F(Menu, LeavingNeedsAContinentAndAShownTriviaKind) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> keys;
        bool hideCapital;
        bool allContinents, countryOn;
        int toggleAmount;  // 0 when the check had to switch flag questions on
    };
    const Case cases[] = {
        {"everything off", {}, false, true, true, 0},
        {"one continent, capital shown and on",
         {{"useAfrica", 1}, {"useCapital", 1}},
         false,
         false,
         false,
         1},
        {"capital on but its row hidden",
         {{"useAfrica", 1}, {"useCapital", 1}},
         true,
         false,
         true,
         0},
        {"country on", {{"useOceania", 1}, {"useCountry", 1}}, false, false, true, 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own harness because the check stores its corrections, and these would
        // be the next case's starting choices.
        MenuHarness m;
        m.start(c.keys);
        // A parent of the toggle hidden: the toggle's own flag stays set.
        if (c.hideCapital) m.object("Capital Trivia Row").setActive(false);
        m.master().toggleCountCheck();
        for (std::size_t i = 0; i < 6; ++i) {
            const bool on = m.toggle(kEightToggles[i]).isOn();
            if (c.allContinents) {
                EXPECT_TRUE(on) << c.what << kEightToggles[i];
                EXPECT_EQ(m.key(kContinentKeys[i]), 1) << c.what;
            } else {
                // This relies on the continent being the first key of the case. The case without
                // keys has allContinents set, so it takes the other branch and never reads
                // keys[0].
                EXPECT_EQ(on, c.keys[0].first == kContinentKeys[i]) << c.what << kEightToggles[i];
            }
        }
        EXPECT_EQ(m.toggle("Country Trivia Toggle").isOn(), c.countryOn) << c.what;
        // When the check leaves flag questions alone nothing is written, so the key is still
        // missing and reads as the fallback -1, not as 0.
        EXPECT_EQ(m.key("useCountry"), c.countryOn ? 1 : -1) << c.what;
        EXPECT_EQ(m.master().toggleAmount, c.toggleAmount) << c.what;
    }
}

TEST_F(Menu, SoundSwitchesStoreVolumesAndOnlySwitchingEffectsOnPlaysOne) {
    start();
    // Returns the texts of the sound traces from a given index onward. Taking the trace count
    // before a press and passing it here isolates what that press caused.
    auto soundsSince = [&](std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < t.output.traces.size(); ++i)
            if (t.output.traces[i].text.rfind("sound ", 0) == 0)
                out.push_back(t.output.traces[i].text);
        return out;
    };
    std::size_t mark = t.output.traces.size();
    ASSERT_TRUE(click("Effects Switch"));
    EXPECT_EQ(t.prefs.getFloat("volumeSFX", -1), 0.0f);
    EXPECT_TRUE(master().mutedSFX->enabled());
    EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"sound volume Sound_FX 0"});
    mark = t.output.traces.size();
    ASSERT_TRUE(click("Effects Switch"));
    EXPECT_EQ(t.prefs.getFloat("volumeSFX", -1), 1.0f);
    EXPECT_FALSE(master().mutedSFX->enabled());
    // The order matters to the listener: the volume is back at 1 before the sample sound plays.
    // Switching effects off gave the volume line alone.
    EXPECT_EQ(soundsSince(mark),
              (std::vector<std::string>{"sound volume Sound_FX 1", "sound play Sound_FX 1"}));

    // The values expected after one press of the music switch. The presses build on each other:
    // the first one mutes, because a fresh install starts with sound on, and the second one
    // restores.
    struct Press {
        float loop, round;
        const char* log;
        bool muted;
    };
    // Switching music on does not restore one common volume: the loop and start music return to
    // 0.8 and the round music to 0.5. The log carries the first of the two.
    for (const Press p : {Press{0, 0, "0", true}, Press{0.8f, 0.5f, "0.8", false}}) {
        mark = t.output.traces.size();
        const std::size_t logs = t.output.logs.size();
        ASSERT_TRUE(click("Music Switch"));
        EXPECT_EQ(t.prefs.getFloat("volumeMusicLoopAndStart", -1), p.loop);
        EXPECT_EQ(t.prefs.getFloat("volumeMusicRound", -1), p.round);
        EXPECT_EQ(master().mutedMusic->enabled(), p.muted);
        ASSERT_EQ(t.output.logs.size(), logs + 1);
        EXPECT_EQ(t.output.logs.back().text, p.log);
        // These are the numbers as the trace prints them, so 0.8 is expected as "0.8" with no
        // further digits.
        const std::string a = p.log, b = p.round == 0 ? "0" : "0.5";
        EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sound volume MusicLoop " + a,
                                                               "sound volume MusicRound " + b,
                                                               "sound volume MusicStart " + a}))
            << "volumes only: no music starts or stops";
    }
}

// The value the fade leaves: its last step is the last fraction not above 1.
float fadeEnd(float from, float to, float time, float dt) {
    // Repeats the fade's steps in float so that rounding adds up in the same way, which the exact
    // comparisons below depend on. With a time of 0.5 and a dt of 0.2 the timer takes 0, 0.2 and
    // 0.4 and stops at 0.6, so last is 0.4 and the curve is read at 0.8 instead of 1. Both time
    // and dt must be above zero: time is a divisor, and a dt of 0 would never end the loop.
    float timer = 0, last = 0;
    while (!(timer > time)) {
        last = timer;
        timer += dt;
    }
    return from + (to - from) * clamp01(EaseCurve::easeInOut().evaluate(last / time));
}

TEST_F(Menu, CoverFadesEndWhereTheirLastStepLeftThem) {
    start();
    const float dt = t.runtime->deltaTime();
    EXPECT_EQ(cover().color->a, 1.0f) << "the start fade's first step";
    EXPECT_TRUE(cover().gameObject().activeSelf());
    // The start fade takes 0.5 s, so 0.6 s is past its end.
    t.runFor(0.6);
    EXPECT_FALSE(cover().gameObject().activeSelf()) << "a fade out hides the cover";
    // An exact match is intended. The fade does not snap to its target, so a small remainder is
    // left in the alpha and the hidden object is what removes the cover from view.
    EXPECT_EQ(cover().color->a, fadeEnd(1, 0, 0.5f, dt));

    master().fadeFunction(true);
    EXPECT_TRUE(cover().gameObject().activeSelf());
    t.runFor(0.7);
    // A fade in leaves the cover active, since it has to keep hiding the scene. The fade out that
    // follows is what switches it off again.
    EXPECT_TRUE(cover().gameObject().activeSelf());
    EXPECT_EQ(cover().color->a, fadeEnd(0, 1, 0.6f, dt));
    EXPECT_GT(cover().color->a, 0.99f);
    master().fadeFunction(false);
    t.runFor(0.7);
    EXPECT_FALSE(cover().gameObject().activeSelf());
    EXPECT_EQ(cover().color->a, fadeEnd(1, 0, 0.6f, dt));
    EXPECT_LT(cover().color->a, 0.01f);
}

// Follows one press of Play from its immediate effects to the scene change. The preferences and
// the toggle check are done within the press, the exit triggers are set one frame later, and the
// preloaded scene is activated 0.8 s after that. Closing the information panel first makes no
// difference to this timing, because the time is taken at the press.
TEST_F(Menu, PlayCountsAnimatesOutAndReleasesTheHeldLoadAfterTheAnimations) {
    start();
    EXPECT_EQ(traceTimes("scene preload Velmora").size(), 1u);
    EXPECT_EQ(object("Info Panel").getComponent<UIGroup>()->alpha, 1.0f)
        << "first menu of the launch";
    ASSERT_TRUE(click("Info Close"));
    EXPECT_EQ(object("Info Panel").getComponent<UIGroup>()->alpha, 0.0f);
    EXPECT_FALSE(object("Info Panel").getComponent<UIGroup>()->blocksTaps);
    t.runFor(1);
    const double pressed = t.now();
    ASSERT_TRUE(click("Play Button"));
    EXPECT_EQ(key("showInfo"), 0);
    EXPECT_EQ(t.prefs.getString("lastScene"), "Menu");
    EXPECT_EQ(key("useEurope"), 1) << "the check ran at once";
    EXPECT_EQ(key("useCountry"), 1);
    EXPECT_TRUE(master().title->triggersSet().empty()) << "triggers come one frame later";
    ASSERT_TRUE(click("Play Button")) << "a second press starts a second sequence";
    t.frames(1);
    // Each animator carries the trigger twice, once from each press, which shows that the second
    // sequence really ran and was not ignored.
    for (Animator* a :
         {master().title, master().globe, master().playText, master().logo, master().mainMenu})
        EXPECT_EQ(a->triggersSet(), (std::vector<std::string>{"scene", "scene"}));
    t.runFor(1);
    const auto activations = traceTimes("scene activate Velmora");
    ASSERT_EQ(activations.size(), 1u) << "both sequences release the same load";
    // The expected delay is one frame plus 0.8 s, about 0.817 s. The tolerance is one more frame,
    // because a wait can end only on a frame boundary, with a tiny allowance for rounding.
    EXPECT_NEAR(activations[0] - pressed, 1.0 / 60 + 0.8, 1.0 / 60 + 1e-9);
    EXPECT_EQ(t.runtime->activeSceneName(), "Velmora");
    EXPECT_EQ(key("showInfo"), 0);
}

// The exit of the main menu depends on the object's own active flag. The parent is hidden in both
// cases, so a check through the whole hierarchy would give no trigger even when the object itself
// is active, and the second case would fail.
TEST_F(Menu, MainMenuExitsOnlyWhenItsOwnObjectIsActive) {
    for (const bool ownActive : {false, true}) {
        MenuHarness m;
        m.start();
        GameObject& menu = m.master().mainMenu->gameObject();
        menu.setActive(ownActive);
        // A hidden parent does not matter, only the object's own flag.
        m.object("Menu Content").setActive(false);
        m.master().BUTTON_scene();
        m.t.frames(1);
        EXPECT_EQ(m.master().mainMenu->triggersSet().size(), ownActive ? 1u : 0u);
        // The title gets its trigger in both cases, which proves that the sequence ran and that
        // the missing trigger above comes from the inactive object.
        EXPECT_EQ(m.master().title->triggersSet().size(), 1u);
    }
}

TEST_F(Menu, DirectLoadFromTheMenuChecksFadesAndChangesHalfASecondLater) {
    start();
    // The start fade must be over first; otherwise the active cover could still be the one from
    // the start and would prove nothing about the new fade.
    t.runFor(0.6);
    const double asked = t.now();
    master().BUTTON_LoadScene(1);
    for (const char* k : kContinentKeys) EXPECT_EQ(key(k), 1) << k;
    EXPECT_EQ(key("useCountry"), 1);
    EXPECT_EQ(t.prefs.getString("lastScene"), "Menu");
    EXPECT_TRUE(cover().gameObject().activeSelf()) << "the cover fades in";
    // At 0.45 s the change is still to come, so the cover can be read here. The further 0.2 s
    // brings the total to 0.65 s, past the change at 0.5 s.
    t.runFor(0.45);
    EXPECT_GT(cover().color->a, 0.9f);
    t.runFor(0.2);
    const auto loads = traceTimes("scene load Velmora");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NEAR(loads[0] - asked, 0.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(t.runtime->activeSceneName(), "Velmora");
    EXPECT_TRUE(traceTimes("sound play MusicRound 0").empty())
        << "round music only for the mini-game";
}

// Unlike the other ways out of the menu, this call does not fade, store the last scene or run the
// continent check. The load is expected as the first new trace, at the very time of the call, and
// the next frame already has the new scene active.
TEST_F(Menu, MiniGameButtonLoadsAtOnceWithNothingElse) {
    start();
    t.runFor(0.6);
    const double asked = t.now();
    const std::size_t traces = t.output.traces.size();
    master().lOADMiniGame();
    EXPECT_FALSE(cover().gameObject().activeSelf());
    EXPECT_FALSE(t.prefs.has("lastScene"));
    EXPECT_EQ(key("useEurope"), -1) << "no continent check";
    // This has to be an ASSERT: the next lines read the trace at that index, which does not exist
    // if the call produced nothing.
    ASSERT_GT(t.output.traces.size(), traces);
    EXPECT_EQ(t.output.traces[traces].text, "scene load Mini_Peli");
    EXPECT_EQ(t.output.traces[traces].time, asked);
    t.frames(1);
    EXPECT_EQ(t.runtime->activeSceneName(), "Mini_Peli");
    EXPECT_TRUE(traceTimes("sound play MusicRound 0").empty());
}

TEST_F(Menu, ASecondMenuInTheLaunchFadesInAndShowsNoInformation) {
    start();
    master().BUTTON_scene();
    // One second is enough for the exit of about 0.817 s, so the first menu is gone before the
    // second one is loaded.
    t.runFor(1);
    ASSERT_EQ(t.runtime->activeSceneName(), "Velmora");
    t.runtime->loadScene(0);
    t.frames(2);
    ASSERT_EQ(t.runtime->activeSceneName(), "Menu");
    EXPECT_EQ(logCount("scenemaster start"), 2u) << "the menu music restarts";
    EXPECT_TRUE(cover().gameObject().activeSelf());
    // The alpha already below 1 after two frames shows the fade out of the cover in progress, and
    // by 0.6 s later it has finished and hidden the cover.
    EXPECT_LT(cover().color->a, 1.0f);
    EXPECT_EQ(object("Info Panel").getComponent<UIGroup>()->alpha, 0.0f);
    EXPECT_FALSE(object("Info Panel").getComponent<UIGroup>()->interactable);
    t.runFor(0.6);
    EXPECT_FALSE(cover().gameObject().activeSelf());
    EXPECT_TRUE(toggle("Europe Toggle").isOn()) << "the first menu's check was stored";
}

TEST_F(Menu, LanguagePressInTheFrameTheMenuLoadsSwitchesTheTexts) {
    t.boot("Menu");
    // As a scripted click does: in the first frame's input phase, before any first-frame step.
    bool pressed = false;
    // The hook is called in the input phase, and the flag stops it from pressing again once a
    // press has succeeded. It captures a local variable by reference, so no frame may run with
    // this hook after the test body has ended.
    t.runtime->setInputHook([&] {
        if (!pressed) pressed = click("Language Button");
    });
    t.frames(1);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(object("Language Flag").getComponent<Image>()->sprite->path,
              "Textures/languages/Finnish");
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "Finnish") << "the flag and the texts agree";
    EXPECT_EQ(object("Play Text").getComponent<TextLabel>()->text, "Pelaa");
    EXPECT_EQ(logCount("Language button: no country catalogue in the scene"), 0u);
}

// Converting NaN or a float such as 1e30 to int is undefined in C++, so such values must be dealt
// with before they become a player count. Infinity and huge values end at the nearer limit, 2 or
// 6, while NaN has no nearer limit and leaves the count as it was. An empty string is the expected
// result even then, so a script does not stop there.
TEST_F(Menu, PlayerSliderScriptedOutOfRangeOrNoNumberKeepsACountOfTwoToSix) {
    start();
    const auto slide = [&](float value) {
        ScriptAction action;
        action.kind = ScriptAction::Kind::Slider;
        action.object = "Player Slider";
        action.value = value;
        return applyScriptAction(*t.runtime, action);
    };
    EXPECT_EQ(slide(std::numeric_limits<float>::quiet_NaN()), "");
    EXPECT_EQ(key("PlayerAmount"), 4) << "a script's \"nan\" changes nothing";
    EXPECT_EQ(logCount("players: nan"), 0u);
    EXPECT_EQ(slide(-std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(key("PlayerAmount"), 2);
    EXPECT_EQ(slide(1e30f), "");
    EXPECT_EQ(key("PlayerAmount"), 6);
}

// The saved language is set to something other than the default before the start, so that a link
// built from the current language would differ from the expected one. The list also pins the order
// of the two presses.
TEST_F(Menu, LinksOpenTheSettingsHostAndOneFixedAppsAddress) {
    t.prefs.setString("savedLanguage", "Danish");
    start();
    ASSERT_TRUE(click("Info Close"));
    t.runFor(0.6);
    ASSERT_TRUE(click("Home Link"));
    ASSERT_TRUE(click("Apps Link"));
    EXPECT_EQ(t.backend.recorder().urls,
              (std::vector<std::string>{"https://flagtable.example/",
                                        "https://flagtable.example/apps.php?lang=INT"}))
        << "the same address in every language";
    EXPECT_EQ(t.runtime->activeSceneName(), "Menu");
}

TEST(MenuLinks, UrlsAreBuiltFromCheckedParts) {
    const LinkSettings settings{"http", "a-b.example"};
    // The scheme, the separator, the host and the path are joined as they are, so the path has to
    // bring its own leading slash.
    EXPECT_EQ(linkUrl(settings, "/"), "http://a-b.example/");
    EXPECT_EQ(linkUrl(settings, "/apps.php?lang=INT"), "http://a-b.example/apps.php?lang=INT");
}

// Walks one menu through a series of slider values, where each step starts from what the last one
// left. A value of 4.5 becomes 4 and 5.5 becomes 6, since a half goes to the even neighbour;
// ordinary rounding would make 5 of 4.5 and hide the capital toggle too early.
TEST_F(Menu, PlayerCountRoundsHalvesToEvenAndHidesCapitalAboveFour) {
    start({{"useCapital", 1}});
    struct Case {
        float slider;
        int players;
        bool capitalShown;
    };
    for (const Case c : {Case{4.5f, 4, true}, Case{5.5f, 6, false}, Case{3.5f, 4, true},
                         Case{5, 5, false}, Case{2, 2, true}}) {
        options().mainSlider->setValue(c.slider);
        EXPECT_EQ(options().players, c.players) << c.slider;
        EXPECT_EQ(key("PlayerAmount"), c.players);
        EXPECT_EQ(object("Player Count").getComponent<TextLabel>()->text,
                  std::to_string(c.players));
        // The valid counts 2 to 6 map to picture indexes 0 to 4.
        EXPECT_EQ(options().peopleImg->mesh,
                  options().people[static_cast<std::size_t>(c.players - 2)]);
        EXPECT_EQ(object("Capital Trivia Toggle").activeSelf(), c.capitalShown) << c.slider;
        EXPECT_EQ(options().capitalCheckbox->activeSelf(), c.capitalShown) << c.slider;
    }
    // Back at 2 the capital toggle shows again but stays off until switched on.
    EXPECT_FALSE(toggle("Capital Trivia Toggle").isOn());
    // The stored choice started at 1. Passing through 6 players switched it off, and returning to
    // a lower count does not bring it back.
    EXPECT_EQ(key("useCapital"), 0);
    EXPECT_TRUE(toggle("Country Trivia Toggle").isOn())
        << "five or six players need flag questions";
    EXPECT_EQ(key("useCountry"), 1);
    EXPECT_TRUE(t.output.hasLog("players: 5"));

    // A direct call with a count outside 2 to 6 ends at 6, also for values below the range, where
    // the slider would stop at 2. The slider left the count at 2, so the 6 after the first call is
    // a real change.
    for (const int outside : {9, 1, 0, -3}) {
        options().playerAmount(outside);
        EXPECT_EQ(options().players, 6) << outside;
        EXPECT_EQ(key("PlayerAmount"), 6);
    }
}

// The stored count of 6 is applied at the start, without the slider being moved. Capital questions
// are switched off and stored as 0 even though the key was never set, and a country choice that is
// already on stays on.
TEST_F(Menu, ManyPlayersLeaveCountryTriviaAloneWhenItIsOn) {
    start({{"useCountry", 1}, {"PlayerAmount", 6}});
    EXPECT_EQ(options().players, 6);
    EXPECT_TRUE(toggle("Country Trivia Toggle").isOn());
    EXPECT_FALSE(object("Capital Trivia Toggle").activeInHierarchy());
    EXPECT_EQ(key("useCapital"), 0);
    // The label stays for the text refresh; only the toggle and its box hide.
    EXPECT_TRUE(object("text_useCapitalTrivia").activeInHierarchy());
    EXPECT_FALSE(t.output.hasLog("No menu label text_useCapitalTrivia"));
}

}  // namespace
}  // namespace flagtable::testing
