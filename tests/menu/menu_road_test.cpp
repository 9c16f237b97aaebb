/*
 * Runs the headless program from an empty preferences folder through a scripted session: menu,
 * globe scene, one round there, and back. The script's clicks and taps drive the run, and the run
 * writes its timed trace into a string. The test keeps the chosen lines of that trace and compares
 * their order and times with a fixed list, then opens the preferences file the run left and reads
 * what was stored. One temporary folder holds both the script and the preferences, so it has to
 * last until that final read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/headless/runner.h"
#include "platform/posix/file_preferences_store.h"
#include "platform/preferences.h"
#include "scenes/scene_table.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// A fresh launch through the real scene table: the menu, play, one flag
// question in the globe round, and back to the menu.
TEST(MenuRoad, MenuToGlobeRoundAndBack) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("flagtable-menu-road-" + std::to_string(::getpid()));
    // A leftover folder under the same process id would bring old preferences along, and the run
    // would no longer be a first launch.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << "at 1 click Info Close\n"
                                            "at 2 click Play Button\n"
                                            "at 305 tap 640 360\n"
                                            "at 340 tap 640 360\n"
                                            "at 345 click Back Button\n";
    RunnerOptions options;
    // The run goes on for two seconds after the last scripted click at 345, which leaves room for
    // the last expected line at 345.617.
    options.seconds = 347;
    options.script = folder / "script.txt";
    options.prefsFolder = folder / "prefs";
    options.trace = true;
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(options, buildSceneTable(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");

    const std::set<std::string> pinned{"scene preload Velmora",
                                       "log scenemaster start",
                                       "ui click Play Button",
                                       "scene activate Velmora",
                                       "scene loaded Velmora",
                                       "device vibrate",
                                       "log country: 1",
                                       "log capitaal: 0",
                                       "sound play MusicRound 0",
                                       "log Flag Holder",
                                       "sound fade MusicRound 1.5 0",
                                       "sound play MusicStart 0",
                                       "ui click Back Button",
                                       "scene load Menu",
                                       "scene loaded Menu"};
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        const auto space = line.find(' ');
        // A trace line is a time, a space and a text, so "2.000 ui click Play Button" is looked up
        // as "ui click Play Button". The whole text has to match, and a line that occurs twice is
        // kept twice, as the two fades at 340 need.
        if (space != std::string::npos && pinned.count(line.substr(space + 1)))
            lines.push_back(line);
    }
    const std::vector<std::string> expected{
        "0.000 scene load Menu",
        "0.000 scene loaded Menu",
        "0.017 scene preload Velmora",
        "0.017 log scenemaster start",
        "0.117 sound play MusicStart 0",
        "2.000 ui click Play Button",
        // One frame for the check, then 0.8 s of exit animations.
        "2.817 scene activate Velmora",
        "2.817 scene loaded Velmora",
        // The globe scene holds its own load of itself, never released.
        "2.833 scene preload Velmora",
        "302.850 device vibrate",
        // The menu's check switched on every continent and flag questions.
        "305.000 log country: 1",
        "305.000 log capitaal: 0",
        "305.000 sound play MusicRound 0",
        "335.050 log Flag Holder",
        // Stage 5: the round's fade and the cover's.
        "340.000 sound fade MusicRound 1.5 0",
        "340.000 sound fade MusicRound 1.5 0",
        "342.100 sound play MusicStart 0",
        "345.000 ui click Back Button",
        "345.500 scene load Menu",
        "345.500 scene loaded Menu",
        "345.517 scene preload Velmora",
        "345.517 log scenemaster start",
        "345.617 sound play MusicStart 0",
    };
    EXPECT_EQ(lines, expected) << out.str().substr(0, 4000);

    Preferences stored(
        std::make_unique<FilePreferencesStore>(folder / "prefs" / FilePreferencesStore::kFileName),
        {});
    // The fallback of -1 tells a key that was never stored from one stored as 0.
    for (const char* key : {"useEurope", "useAsia", "useAfrica", "useSouthAmerica",
                            "useNorthAmerica", "useOceania", "useCountry"})
        EXPECT_EQ(stored.getInt(key, -1), 1) << key;
    EXPECT_EQ(stored.getInt("showInfo", -1), 0);
    EXPECT_EQ(stored.getString("lastScene"), "Velmora");
    EXPECT_EQ(stored.getInt("PlayerAmount", -1), 4);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace flagtable
