/*
 * Covers the headless runner from its inputs to its output: script parsing, command-line options,
 * reading a script file, choosing the start scene, and whole runs. The parsers return a variant
 * holding either the result or an error string, so the tests check which alternative is held as
 * well as its content. Whole runs use a small scene table and a temporary folder for script and
 * settings; they compare the printed lines, the error stream, the exit status and the settings
 * saved on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio_source.h"
#include "platform/headless/runner.h"
#include "platform/posix/file_preferences_store.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

TEST(Script, ParsesActionsInTimeOrder) {
    // The dump at 2 s is written before the tap at 1.5 s, so the result shows that actions are
    // sorted by time and not kept in file order.
    const auto parsed = parseScript(
        "# a comment\n"
        "at 2 dump\n"
        "at 1.5 tap 100 200   # trailing comment\n"
        "\n"
        "at 3 click Canvas/Play Button\n"
        "at 4 toggle t_UseEurope toggle on\n"
        "at 5 slider Player Slider 4.5\n");
    // std::get throws if the parser returned an error string, which fails the test at this point.
    const auto& actions = std::get<std::vector<ScriptAction>>(parsed);
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0].kind, ScriptAction::Kind::Tap);
    EXPECT_EQ(actions[0].point, (Vec2{100, 200}));
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[1].kind, ScriptAction::Kind::Dump);
    EXPECT_EQ(actions[2].object, "Canvas/Play Button");
    // Object names may contain spaces: the last word is taken as the state or value, and what
    // stands before it is the name.
    EXPECT_EQ(actions[3].object, "t_UseEurope toggle");
    EXPECT_TRUE(actions[3].on);
    EXPECT_EQ(actions[4].object, "Player Slider");
    EXPECT_EQ(actions[4].value, 4.5f);
}

TEST(Script, ABadLineIsAnErrorNamingItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The numeric cases matter because a plain number parser may accept nan and inf. A time that
    // is not finite or is negative gets the same message as a word in its place, and a resize is
    // refused at zero as well as at 20000.
    for (const Case c :
         {Case{"at 1 dump\nat x tap 1 2\n", "script line 2: expected \"at SECONDS ACTION\""},
          Case{"at 1 tap 1\n", "script line 1: tap needs X Y in pixels"},
          Case{"\n\nat 1 toggle Thing maybe\n", "script line 3: toggle needs OBJECT on|off"},
          Case{"at 1 slider Thing\n", "script line 1: slider needs OBJECT VALUE"},
          Case{"at 1 click\n", "script line 1: click needs an object"},
          Case{"at 1 jump\n", "script line 1: unknown action \"jump\""},
          Case{"at 1 resize 720\n", "script line 1: resize needs WIDTHxHEIGHT"},
          Case{"at 1 resize 0x10\n", "script line 1: resize needs WIDTHxHEIGHT"},
          Case{"at -1 dump\n", "script line 1: expected \"at SECONDS ACTION\""},
          Case{"at nan dump\n", "script line 1: expected \"at SECONDS ACTION\""},
          Case{"at inf dump\n", "script line 1: expected \"at SECONDS ACTION\""},
          Case{"at 1 slider Player Slider nan\n", "script line 1: slider needs OBJECT VALUE"},
          Case{"at 1 slider Player Slider -inf\n", "script line 1: slider needs OBJECT VALUE"},
          Case{"at 1 tap nan 3\n", "script line 1: tap needs X Y in pixels"},
          Case{"at 1 resize 20000x20000\n", "script line 1: resize needs WIDTHxHEIGHT"}}) {
        const auto parsed = parseScript(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_EQ(std::get<std::string>(parsed), c.error);
    }
}

TEST(RunnerOptions, ParsesEveryOptionAndRefusesBadOnes) {
    // The trailing --trace takes no value, unlike the options before it.
    const auto parsed =
        parseRunnerOptions({"--seconds", "340", "--seed", "9", "--fps", "30", "--screen",
                            "1024x768", "--prefs", "/tmp/p", "--set", "useEurope=1",
                            "--start-scene", "Velmora", "--script", "s.txt", "--trace"});
    const auto& o = std::get<RunnerOptions>(parsed);
    EXPECT_EQ(o.seconds, 340);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.screen.width, 1024);
    EXPECT_EQ(o.screen.height, 768);
    // A setting is split at the equals sign and kept as two strings; its type is settled later,
    // when the run stores it.
    EXPECT_EQ(o.sets.at(0), (std::pair<std::string, std::string>{"useEurope", "1"}));
    EXPECT_EQ(o.startScene, "Velmora");
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(std::get<RunnerOptions>(parseRunnerOptions({"--language", "Finnish"})).systemLanguage,
              "Finnish");
    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    // The same message answers nan, inf, a negative number and a value above the limit, so it is
    // shared between the cases.
    const char* kSeconds = "--seconds: expected seconds from 0 to 10000000";
    const char* kFps = "--fps: expected frames per second, above 0 and up to 10000";
    // An unknown option is reported as unknown even when it has no value, as --bogus shows, while
    // a known one without its value is told that it needs one.
    for (const Bad& bad : {
             Bad{{"--seconds"}, "--seconds: needs a value"},
             Bad{{"--seconds", "nan"}, kSeconds},
             Bad{{"--seconds", "inf"}, kSeconds},
             Bad{{"--seconds", "1e308"}, kSeconds},
             Bad{{"--seconds", "-1"}, kSeconds},
             Bad{{"--fps", "0"}, kFps},
             Bad{{"--fps", "nan"}, kFps},
             Bad{{"--screen", "100"}, "--screen: expected WIDTHxHEIGHT, each from 1 to 16384"},
             Bad{{"--screen", "20000x20000"},
                 "--screen: expected WIDTHxHEIGHT, each from 1 to 16384"},
             Bad{{"--set", "=1"}, "--set: expected KEY=VALUE"},
             Bad{{"--wat", "1"}, "unknown option --wat"},
             Bad{{"--bogus"}, "unknown option --bogus"},
             Bad{{"--language", "Klingon"},
                 "--language: expected a language's English name, such as English, Finnish, "
                 "French, Swedish, Norwegian or Danish (or Unknown)"},
         }) {
        const auto parsed = parseRunnerOptions(bad.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << bad.args[0];
        EXPECT_EQ(std::get<std::string>(parsed), bad.error);
    }
}

TEST(RunnerOptions, OnlyARegularFileOfSaneSizeIsAScript) {
    const fs::path folder =
        fs::temp_directory_path() / ("flagtable-script-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Returns an empty string when the file is accepted, so a wrongly accepted file fails the
    // matchers below instead of throwing.
    const auto refused = [](const fs::path& file) {
        const auto read = readScript(file);
        return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "";
    };
    EXPECT_THAT(refused(folder), ::testing::HasSubstr("is a directory"));
    // Reading this device would never reach an end, so the refusal has to come before any attempt
    // to read it whole.
    EXPECT_THAT(refused("/dev/zero"), ::testing::StartsWith("the script /dev/zero "));
    EXPECT_THAT(refused(folder / "none.txt"), ::testing::HasSubstr("is missing"));
    // One byte over the limit. The content is a single comment, so its size is the reason for
    // refusing it and not its syntax.
    std::ofstream(folder / "big.txt") << std::string(kMaxScriptBytes + 1, '#');
    EXPECT_THAT(refused(folder / "big.txt"), ::testing::StartsWith("the script "));
    std::ofstream(folder / "ok.txt") << "at 1 dump\n";
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptAction>>(readScript(folder / "ok.txt")));
    fs::remove_all(folder);
}

TEST(RunnerOptions, AnUnknownStartSceneNamesTheScenes) {
    SceneTable scenes;
    scenes.add({0, "Menu", [](Scene&) {}});
    scenes.add({1, "Globe", [](Scene&) {}});
    RunnerOptions options;
    // Neither of the two scenes has this name, and the error lists them in table order to show the
    // user what would work.
    options.startScene = "Velmora";
    const auto host = hostOptions(options, scenes);
    ASSERT_TRUE(std::holds_alternative<std::string>(host));
    EXPECT_EQ(std::get<std::string>(host), "no scene named Velmora (the scenes: Menu, Globe)");
}

// A scene that logs at its first frame and each tap on its button.
class Greeter : public Behaviour {
  protected:
    // Runs in the first frame and not during loading, so at the default frame rate its line is
    // stamped 0.017, after the scene lines at 0.000.
    void start() override { runtime().log("hello from " + runtime().activeSceneName()); }
};

SceneTable testScenes() {
    SceneTable table;
    table.add({0, "Menu", [](Scene& s) {
                   s.createRoot("Greeter").addComponent<Greeter>();
                   s.createRoot("EventSystem").addComponent<EventSystem>();
                   GameObject& canvas = s.createRoot("Canvas");
                   canvas.addComponent<Canvas>();
                   GameObject& button = canvas.createChild("Play Button");
                   button.setSizeDelta({400, 200});
                   button.addComponent<Image>().color = {1, 0, 0, 0.5f};
                   // The click handler outlives this builder call, so it captures the runtime and
                   // not the local parameter s.
                   auto& runtime = s.runtime();
                   button.addComponent<Button>().onClick = [&runtime] {
                       runtime.log("play pressed");
                       // Leaves a trace in the settings that a test can read back from disk once
                       // the run is over.
                       runtime.prefs().setInt("pressed", 1);
                       runtime.vibrate();
                   };
                   GameObject& label = button.createChild("Play Text");
                   // The quotes in the text make the dump show how it escapes them.
                   label.addComponent<TextLabel>().text = "Play \"now\"";
                   // No clip exists under this name, which is why each run logs a missing sound
                   // clip while loading. The volume is still set and traced.
                   s.createRoot("Music").addComponent<AudioSource>("audio/none").setVolume(0.8f);
               }});
    return table;
}

// Gives each test its own folder, named by process id and test name so that tests running side by
// side do not share settings.
struct RunnerRun : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("flagtable-runner-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Writes the script, points the options at this test's folder and runs to the end. Standard
    // output is returned and error output is kept in errors, replaced on each call. The options
    // are taken by value, so the caller's copy stays unchanged and can be used again.
    std::string run(RunnerOptions options, const std::string& script, int expectedExit = 0) {
        std::ofstream(folder / "script.txt") << script;
        options.script = folder / "script.txt";
        options.prefsFolder = folder / "prefs";
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(options, testScenes(), out, err), expectedExit) << err.str();
        errors = err.str();
        return out.str();
    }
    std::string errors;
};

TEST_F(RunnerRun, PrintsStampedLogTraceAndDumpLines) {
    RunnerOptions options;
    options.seconds = 1;
    options.trace = true;
    // The tap hits the centre of the 1280 x 720 screen, where the button lies, while the later
    // click names the button. Both must have the same effect.
    const std::string out = run(options,
                                "at 0.5 tap 640 360\n"
                                "at 0.75 click Play Button\n"
                                "at 0.9 dump\n");
    // The button's 400 x 200 units come out as 266.67 x 133.33 pixels, a scale of two thirds,
    // centred on 640,360: 506.67 + 266.67 / 2 = 640. Its drawn value of 0.5 is the image's alpha;
    // the label below it still draws at 1.
    EXPECT_EQ(out,
              "0.000 scene load Menu\n"
              "0.000 log Missing sound clip: audio/none\n"
              "0.000 sound volume Music 0.8\n"
              "0.000 scene loaded Menu\n"
              "0.017 log hello from Menu\n"
              "0.500 ui click Play Button\n"
              "0.500 log play pressed\n"
              "0.500 device vibrate\n"
              "0.750 ui click Play Button\n"
              "0.750 log play pressed\n"
              "0.750 device vibrate\n"
              "0.900 dump Greeter active=1 tag=Untagged\n"
              "0.900 dump EventSystem active=1 tag=Untagged\n"
              "0.900 dump Canvas active=1 tag=Untagged rect=0,0,1280,720 drawn=0\n"
              "0.900 dump Canvas/Play Button active=1 tag=Untagged alpha=0.5 "
              "rect=506.67,293.33,266.67,133.33 drawn=0.5\n"
              "0.900 dump Canvas/Play Button/Play Text active=1 tag=Untagged "
              "text=\"Play \\\"now\\\"\" rect=640,360,0,0 drawn=1 ink=574,343,132,28 size=27\n"
              "0.900 dump Music active=1 tag=Untagged\n");
    // Opens the file anew with a separate store, so the value must have reached the disk and not
    // just the run's memory.
    Preferences stored(
        std::make_unique<FilePreferencesStore>(folder / "prefs" / FilePreferencesStore::kFileName),
        {});
    EXPECT_EQ(stored.getInt("pressed"), 1) << "settings are saved by the run";
}

TEST_F(RunnerRun, WithoutTraceOnlyLogLinesAndSetWritesTypedValues) {
    RunnerOptions options;
    options.seconds = 0.1;
    // Covers an integer, a fraction, plain text and a negative number. The key n is not among the
    // named preference keys used below, yet -3 must be readable as an integer.
    options.sets = {
        {"useEurope", "1"}, {"volumeSFX", "0.5"}, {"savedLanguage", "Finnish"}, {"n", "-3"}};
    const std::string out = run(options, "");
    // Scene and sound lines belong to the trace, so without it just the two log lines are left.
    EXPECT_EQ(out, "0.000 log Missing sound clip: audio/none\n0.017 log hello from Menu\n");
    Preferences stored(
        std::make_unique<FilePreferencesStore>(folder / "prefs" / FilePreferencesStore::kFileName),
        {});
    EXPECT_EQ(stored.get(prefkeys::useEurope), 1);
    EXPECT_EQ(stored.get(prefkeys::volumeSFX), 0.5f);
    EXPECT_EQ(stored.get(prefkeys::savedLanguage), "Finnish");
    EXPECT_EQ(stored.getInt("n"), -3);
}

TEST_F(RunnerRun, AFailedSaveIsLoggedAtItsFramesTime) {
    RunnerOptions options;
    options.seconds = 1;
    // At ten frames a second a frame falls on 0.5 s, the time of the click, so the expected stamp
    // is exact.
    options.fps = 10;
    // Sets up its files by hand because run() would replace the settings folder that this test
    // needs to be unusable.
    std::ofstream(folder / "script.txt") << "at 0.5 click Play Button\n";
    options.script = folder / "script.txt";
    // A file where the settings folder should be: every save fails.
    std::ofstream(folder / "blocked") << "x";
    options.prefsFolder = folder / "blocked";
    std::ostringstream out, err;
    // A failed save is logged but does not change the exit status.
    EXPECT_EQ(runHeadless(options, testScenes(), out, err), 0) << err.str();
    EXPECT_THAT(out.str(), ::testing::HasSubstr("0.500 log Could not save the settings to "));
}

TEST_F(RunnerRun, ScriptProblemsAreReported) {
    RunnerOptions options;
    options.seconds = 1;
    // Refused, and the run says so by its status: it did not do what its script says.
    run(options, "at 0.5 click Nothing Here\n", 1);
    EXPECT_EQ(errors, "script line 1: no object \"Nothing Here\"\n");
    // A script that does not parse ends with status 2, while one that parses but names an object
    // that cannot be found ends with status 1.
    run(options, "at 1 fly away\n", 2);
    EXPECT_EQ(errors, "script line 1: unknown action \"fly\"\n");
}

}  // namespace
}  // namespace flagtable
