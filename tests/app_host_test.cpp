/*
 * Runs an AppHost on the headless backend with a fixed frame time and checks what scripts, preset
 * settings and a bad start scene lead to. Each test builds the host over a one-button scene, boots
 * it and, if that succeeds, steps it frame by frame; the captured output and the settings file
 * then show what happened. With 60 frames a second, a script time t falls in frame t times 60.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/app_host.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/file_preferences_store.h"
#include "platform/ui.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// A button that counts taps into the settings and says at which frame.
SceneTable buttonScene() {
    SceneTable table;
    table.add({0, "Menu", [](Scene& s) {
                   s.createRoot("EventSystem").addComponent<EventSystem>();
                   GameObject& canvas = s.createRoot("Canvas");
                   canvas.addComponent<Canvas>();
                   GameObject& button = canvas.createChild("Button");
                   button.setSizeDelta({400, 200});
                   button.addComponent<Image>();
                   auto& runtime = s.runtime();
                   // Adds to the stored count instead of keeping its own, so a preset value is
                   // carried on, and logs the frame so that a test can tell when the tap arrived.
                   button.addComponent<Button>().onClick = [&runtime] {
                       runtime.prefs().setInt("taps", runtime.prefs().getInt("taps") + 1);
                       runtime.log("tap in frame " + std::to_string(runtime.clock().frame()));
                   };
               }});
    return table;
}

struct AppHostTest : ::testing::Test {
    // The process id and test name keep tests that run side by side out of each other's settings.
    fs::path folder = fs::temp_directory_path() /
                      ("flagtable-host-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    HeadlessBackend backend;
    testing::CapturedOutput output;

    // Clears what a broken-off run may have left, since old settings would change the counts.
    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
    HostOptions options(std::vector<ScriptAction> script) {
        HostOptions o;
        o.fixedFrameTime = backend.frameTime();
        o.prefsFolder = folder;
        o.script = std::move(script);
        return o;
    }
};

TEST_F(AppHostTest, DrivesFramesWithTheScriptAndSavesThroughTheBackendsStore) {
    // The tap goes by position and the click by object name; both must end in onClick. The third
    // line is wrong on purpose: it must be reported while the dump after it still runs.
    auto script = parseScript(
        "at 0.35 tap 640 360\n"
        "at 0.5 click Button\n"
        "at 0.5 toggle Button on\n"
        "at 0.5 dump\n");
    HostOptions o = options(std::get<std::vector<ScriptAction>>(std::move(script)));
    o.sets = {{"taps", "10"}, {"volume", "0.5"}, {"name", "x"}};
    {
        // The enclosing block ends the host before the settings file is read back below, because
        // the test is about what is saved at that point.
        AppHost host(backend, buttonScene(), output, std::move(o));
        EXPECT_EQ(host.prefs().getFloat("volume"), 0.5f) << "set values are typed";
        EXPECT_EQ(host.prefs().getString("name"), "x");
        ASSERT_TRUE(host.boot());
        // 40 frames go well past frame 30, where the last actions are due.
        for (int frame = 0; frame < 40; ++frame) ASSERT_TRUE(host.frame());
        EXPECT_EQ(host.runtime().clock().frame(), 40u);
    }
    // 0.35 s times 60 is frame 21 and 0.5 s is frame 30.
    EXPECT_EQ(output.logTexts(), (std::vector<std::string>{"tap in frame 21", "tap in frame 30"}))
        << "a tap belongs to the first frame whose time reaches it";
    EXPECT_EQ(output.problems, (std::vector<std::string>{"script line 3: Button is not a toggle"}));
    ASSERT_FALSE(output.dumps.empty());
    EXPECT_DOUBLE_EQ(output.dumps.front().time, 30 * backend.frameTime());
    // The three objects are EventSystem, Canvas and Button.
    EXPECT_EQ(output.dumps.size(), 3u) << "one line per object";

    Preferences stored(
        std::make_unique<FilePreferencesStore>(folder / FilePreferencesStore::kFileName), {});
    // The preset 10 plus one tap and one click.
    EXPECT_EQ(stored.getInt("taps"), 12) << "saved when the host ends";
}

TEST_F(AppHostTest, AScriptedResizeReachesTheFrameWhoseTimeReachesIt) {
    AppHost host(backend, buttonScene(), output,
                 options(std::get<std::vector<ScriptAction>>(parseScript("at 0.1 resize 720x1280\n"))));
    std::vector<std::uint64_t> changedIn;
    // Subscribed before the boot, so a notice sent while booting would show up as an extra entry.
    const Subscription changed = host.runtime().onScreenChanged(
        [&](ScreenSize) { changedIn.push_back(host.runtime().clock().frame()); });
    ASSERT_TRUE(host.boot());
    for (int frame = 0; frame < 10; ++frame) host.frame();
    EXPECT_EQ(changedIn, (std::vector<std::uint64_t>{6})) << "0.1 s is frame 6 at 60 fps";
    EXPECT_EQ(backend.screenSize(), (ScreenSize{720, 1280}));
}

TEST_F(AppHostTest, RefusesAStartSceneThatIsNotThere) {
    HostOptions o = options({});
    o.startScene = "Nowhere";
    // Construction goes through with the unknown scene; it is boot that reports the failure and
    // leaves no scene active.
    AppHost host(backend, buttonScene(), output, std::move(o));
    EXPECT_FALSE(host.boot());
    EXPECT_EQ(host.runtime().activeScene(), nullptr);
}

}  // namespace
}  // namespace flagtable
