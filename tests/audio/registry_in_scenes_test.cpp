/*
 * Checks that the sound registry of the first scene outlasts later scene loads, with its sounds
 * playing on undisturbed, and that the headless runner prints what such sounds do. The first tests
 * boot a TestRuntime, take the registry by its tag, load further scenes and step frames before
 * they compare object pointers, positions and captured output. The runner tests hand a scene table
 * to runHeadless instead and judge its return value and the text it writes. Small behaviours
 * defined between the tests sit inside the scenes, to record what they see or to start the music.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "audio/sound_test_support.h"
#include "platform/headless/runner.h"
#include "scenes/scene_builders.h"
#include "scenes/scene_table.h"
#include "scenes/sound_registry.h"

namespace flagtable {
namespace {

using testing::logsStartingWith;
using testing::namedSound;
using testing::soundEvents;
using testing::TestRuntime;

// Turns the scene table into the name and builder pairs that TestRuntime takes, in the order of
// table.all(). The entries are copied out, since the table itself ends with this call.
std::vector<std::pair<std::string, TestRuntime::Builder>> shippedScenes() {
    std::vector<std::pair<std::string, TestRuntime::Builder>> scenes;
    const SceneTable table = buildSceneTable();
    for (const auto& definition : table.all()) {
        scenes.emplace_back(definition.name, definition.build);
    }
    return scenes;
}

TEST(ShippedScenes, EveryLoadKeepsTheFirstRegistryAndItsSoundsPlaying) {
    TestRuntime t(shippedScenes());
    // The menu restarts the music whenever it opens, so this road keeps out of it.
    t.boot("Velmora");
    Runtime& rt = *t.runtime;
    GameObject* registry = rt.findWithTag(kSoundHandlerTag);
    ASSERT_NE(registry, nullptr);
    std::vector<std::string> names;
    for (const auto& child : registry->children()) names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"MusicStart", "MusicLoop", "MusicRound", "Sound_FX",
                                               "Sound_FX2"}));
    for (const auto& [name, loops] : {std::pair{"MusicStart", false}, std::pair{"MusicLoop", true},
                                      std::pair{"MusicRound", true}, std::pair{"Sound_FX", false},
                                      std::pair{"Sound_FX2", false}}) {
        EXPECT_EQ(namedSound(rt, name)->loop(), loops) << name;
        EXPECT_EQ(namedSound(rt, name)->clipPath(), std::string("audio/") + name);
    }

    soundHandler::playSound(rt, "MusicLoop", 0);
    soundHandler::playSound(rt, "MusicRound", 20);
    // The first entry is the scene already booted, so the loop below starts at 1 and makes six
    // loads of one second each.
    const std::vector<std::string> expected = {"Velmora", "Mini_Peli", "Velmora", "Mini_Peli",
                                               "Velmora", "Mini_Peli", "Velmora"};
    for (std::size_t load = 1; load < expected.size(); ++load) {
        const auto index = rt.sceneTable().find(expected[load])->buildIndex;
        rt.loadScene(index);
        t.runFor(1);
        EXPECT_EQ(rt.activeSceneName(), expected[load]);
        // One comparison settles two things: a single tagged object exists after the load, and it
        // is the very object found before it.
        EXPECT_EQ(rt.findAllWithTag(kSoundHandlerTag), std::vector<GameObject*>{registry});
    }
    std::vector<std::string> loaded;
    for (const auto& name : expected) loaded.push_back("OnSceneLoaded: " + name + " : Single");
    EXPECT_EQ(logsStartingWith(t.output, "OnSceneLoaded"), loaded);
    // Six seconds on: the loop still going, the round music wrapped round its 24 s.
    EXPECT_TRUE(namedSound(rt, "MusicLoop")->playing());
    EXPECT_NEAR(namedSound(rt, "MusicLoop")->position(), 6.0f, 1e-3);
    // Started at 20 s and run for 6 s makes 26 s, and less one round of 24 s leaves 2 s.
    EXPECT_NEAR(namedSound(rt, "MusicRound")->position(), 2.0f, 1e-3);
    // Just the two calls above appear: a load that stopped or restarted a sound through the
    // handler would add a line.
    EXPECT_EQ(soundEvents(t.output), (std::vector<std::string>{"0.000 sound play MusicLoop 0",
                                                               "0.000 sound play MusicRound 20"}));
    EXPECT_TRUE(logsStartingWith(t.output, "Missing sound clip").empty());
}

// Counts its wakings, to show that no root of a scene is passed over.
class WakeCounter : public Behaviour {
  public:
    // Kept in the runtime's program state and not in the component, so both counters add to one
    // number that the test can read without finding them.
    struct Count {
        int woken = 0;
    };

  protected:
    void awake() override { ++runtime().programState<Count>().woken; }
};

// The two roots are created after the registry, so a waking pass that ended at the registry would
// leave the count at 0.
TEST(ShippedScenes, ObjectsAfterTheRegistryWakeInTheSceneThatKeepsIt) {
    TestRuntime t([](Scene& s) {
        addSoundRegistry(s);
        s.createRoot("First after").addComponent<WakeCounter>();
        s.createRoot("Second after").addComponent<WakeCounter>();
    });
    t.boot();
    EXPECT_EQ(t.runtime->programState<WakeCounter::Count>().woken, 2);
}

// Looks the registry up when created, as the scenes' controllers do.
class RegistryFinder : public Behaviour {
  public:
    GameObject* found = nullptr;

  protected:
    // The result is stored at waking, because a lookup made later by the test would not show what
    // the component saw while its scene was being set up.
    void awake() override { found = runtime().findWithTag(kSoundHandlerTag); }
};

TEST(ShippedScenes, ComponentsCreatedWithALaterSceneFindTheLastingRegistry) {
    // The finder sits on the main camera of the shared basics, as the globe's controller does.
    const auto scene = [](Scene& s) {
        addSceneBasics(s);
        for (const auto& root : s.roots()) {
            if (root->name() == "Main Camera") root->addComponent<RegistryFinder>();
        }
    };
    TestRuntime t({{"A", scene}, {"B", scene}});
    t.boot("A");
    Runtime& rt = *t.runtime;
    GameObject* registry = rt.findWithTag(kSoundHandlerTag);
    // Goes to B and then back to A, so each of the two scenes is loaded once as a later scene.
    for (const int index : {1, 0}) {
        rt.loadScene(index);
        t.frames(1);
        EXPECT_EQ(rt.find("Main Camera")->getComponent<RegistryFinder>()->found, registry);
    }
}

// Runs the music the way a menu start does, for the runner to print.
class StartMusicAtStart : public Behaviour {
  protected:
    // The music task touches the sounds only after a pause, so the pitch and fade called after it
    // are traced first, at 0.017 against 0.117.
    void start() override {
        soundPlayer* player = soundPlayer::find(runtime());
        startTask(player->startGameMusic());
        soundHandler::setPitch(runtime(), "Sound_FX2", 1.25f);
        soundHandler::fadeSound(runtime(), "MusicStart", 2, 0);
    }
};

// Each test its own settings folder: ctest runs tests in parallel processes.
std::filesystem::path prefsFolderOfThisTest() {
    return std::filesystem::path(FLAGTABLE_TEST_BINARY_DIR) /
           (std::string("audio-runner-prefs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::string runHeadlessOver(const SceneTable& table, bool trace, double seconds) {
    RunnerOptions options;
    options.seconds = seconds;
    options.trace = trace;
    options.prefsFolder = prefsFolderOfThisTest();
    // Emptied first, so that settings left by an earlier run, or by the previous call in the same
    // test, cannot alter this one.
    std::filesystem::remove_all(*options.prefsFolder);
    std::ostringstream out, err;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function
    // has to return a string.
    EXPECT_EQ(runHeadless(options, table, out, err), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

TEST(HeadlessRunner, TracesEverySoundEventOfANamedSource) {
    SceneTable table;
    table.add({0, "Menu", [](Scene& s) {
                   addSoundRegistry(s);
                   s.createRoot("Start").addComponent<StartMusicAtStart>();
               }});
    // Times fall on frames of 1/60 s: the start runs in frame 1 (0.017) and the music in frame 7
    // (0.117). The wait of 17.4 s is 1044 frames, so the loop starts in frame 1051, at 17.517,
    // which a run of 17.6 s just includes.
    EXPECT_EQ(runHeadlessOver(table, true, 17.6),
              "0.000 scene load Menu\n"
              "0.000 scene loaded Menu\n"
              "0.000 log OnSceneLoaded: Menu : Single\n"
              "0.017 sound pitch Sound_FX2 1.25\n"
              "0.017 sound fade MusicStart 2 0\n"
              "0.117 sound stop MusicLoop\n"
              "0.117 sound volume MusicStart 0.8\n"
              "0.117 sound volume MusicLoop 0.8\n"
              "0.117 sound play MusicStart 0\n"
              "0.117 log yielding MusicLoop for 17.4 seconds.\n"
              "17.517 sound play MusicLoop 0\n");
    // Without tracing, the scene and sound lines are gone while the log lines stay, with the same
    // times.
    EXPECT_EQ(runHeadlessOver(table, false, 17.6),
              "0.000 log OnSceneLoaded: Menu : Single\n"
              "0.117 log yielding MusicLoop for 17.4 seconds.\n");
}

TEST(HeadlessRunner, EveryShippedSceneStartedAloneHasTheRegistry) {
    const SceneTable table = buildSceneTable();
    for (const char* scene : {"Menu", "Velmora", "Mini_Peli"}) {
        RunnerOptions options;
        options.seconds = 0.5;
        options.startScene = scene;
        options.prefsFolder = prefsFolderOfThisTest();
        std::ostringstream out, err;
        ASSERT_EQ(runHeadless(options, table, out, err), 0);
        const std::string text = out.str();
        const std::string line = std::string("0.000 log OnSceneLoaded: ") + scene + " : Single\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        // The first and the last occurrence are the same one, so the text appears once. Both
        // searches would also agree if it were absent, which the check above rules out.
        EXPECT_EQ(text.find("OnSceneLoaded"), text.rfind("OnSceneLoaded")) << text;
        EXPECT_EQ(text.find("No sound found"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace flagtable
