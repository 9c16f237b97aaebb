/*
 * Plays one globe round through the headless runner, with a scripted tap at 301 s, just after the
 * 300 s of play time, and checks the printed lines and that the country they name belongs to the
 * one continent switched on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/runner.h"
#include "scenes/scene_table.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// The round's debug lines through the headless runner, as a person would run it.
TEST(GlobeRunner, OneTapAfterThePlayTimePrintsTheRoundsLines) {
    // The process id keeps runs at the same time out of each other's folder, and clearing it first
    // drops anything an earlier run left there.
    const fs::path folder = fs::temp_directory_path() / ("flagtable-globe-run-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << "at 301 tap 640 360\n";
    RunnerOptions options;
    options.seconds = 340;
    options.startScene = "Velmora";
    options.script = folder / "script.txt";
    options.prefsFolder = folder / "prefs";
    options.sets = {{"useEurope", "1"}, {"useCountry", "1"}};
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(options, buildSceneTable(), out, err), 0) << err.str();
    fs::remove_all(folder);

    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        // A line starts with its time, so the two prefixes keep seconds 300 to 309 and 330 to 339,
        // and also 30 and 33.
        if (line.rfind("30", 0) == 0 || line.rfind("33", 0) == 0) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(lines[0], "301.000 log country: 1");
    EXPECT_EQ(lines[1], "301.000 log capitaal: 0");
    const std::string key = lines[2].substr(std::string("301.000 log ").size());
    // The key was cut out by length alone; this confirms that the 12 characters before it were the
    // expected time and tag.
    EXPECT_EQ(lines[2].substr(0, 12), "301.000 log ");
    std::string error;
    const auto map = readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    ASSERT_TRUE(map) << error;
    const MapCountry* drawn = map->find(key);
    ASSERT_NE(drawn, nullptr) << key;
    EXPECT_EQ(drawn->continent, Continent::Europe) << "only Europe was switched on";
    // Stage 4 comes three stage intervals (601 frames each) after the tap.
    EXPECT_EQ(lines[3], "331.050 log Flag Holder");
}

}  // namespace
}  // namespace flagtable
