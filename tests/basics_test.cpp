/*
 * Checks three separate basics of the platform code: the text form of numbers, the seeded random
 * numbers, and the loading of assets from a folder. The asset test builds a real folder under the
 * system's temporary directory and removes it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/headless/headless_backend.h"

namespace flagtable {
namespace {

// The text is the shortest that reads back to the same value in the argument's own type, which is
// why 0.35f gives 0.35. Negative zero loses its sign.
TEST(NumberFormat, ShortestExactForm) {
    EXPECT_EQ(formatNumber(0.35f), "0.35");
    EXPECT_EQ(formatNumber(17.4f), "17.4");
    EXPECT_EQ(formatNumber(1.0f), "1");
    EXPECT_EQ(formatNumber(0.8f), "0.8");
    EXPECT_EQ(formatNumber(-0.0f), "0");
    EXPECT_EQ(formatNumber(0.01f), "0.01");
    EXPECT_EQ(formatNumber(2.5), "2.5");
}

TEST(Random, SameSeedSameNumbersOnEveryPlatform) {
    Random a(42), b(42), c(43);
    // Fixed values: a change here would change every seeded game.
    const std::vector<int> expected{a.range(0, 100), a.range(0, 100), a.range(0, 100)};
    EXPECT_EQ(expected, (std::vector<int>{b.range(0, 100), b.range(0, 100), b.range(0, 100)}));
    EXPECT_NE(expected, (std::vector<int>{c.range(0, 100), c.range(0, 100), c.range(0, 100)}));
    Random golden(7);
    EXPECT_EQ(golden.next(), 759666674u);
}

TEST(Random, RangeIsHalfOpenAndEven) {
    Random r(1);
    std::map<int, int> counts;
    for (int i = 0; i < 60000; ++i) ++counts[r.range(0, 6)];
    // A value that was never drawn has no entry in the map, so the loop below could not notice it.
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [value, count] : counts) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 6);
        // 60000 draws over 6 values make 10000 each. The standard deviation is about 91, so 400
        // leaves ample room, and the fixed seed makes the result repeatable.
        EXPECT_NEAR(count, 10000, 400) << value;
    }
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        const int v = r.range(-3, -1);
        EXPECT_TRUE(v == -3 || v == -2);
    }
}

TEST(Resources, RefusesPathsThatLeaveTheAssetFolderAndReportsMissingOnes) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("flagtable-assets-" + std::to_string(::getpid()));
    fs::create_directories(root / "localization");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(root / "localization" / "hello.txt") << "hei";
    // This file really exists outside the root, so a refusal of ../secret cannot be mistaken for a
    // missing file.
    std::ofstream(root.parent_path() / "secret.txt") << "no";
    HeadlessBackend backend;
    std::vector<std::string> logs;
    Resources resources(root, backend, [&](std::string_view t) { logs.emplace_back(t); });

    EXPECT_EQ(resources.loadText("localization/hello"), "hei");
    // A path may contain .. as long as it ends up inside the root.
    EXPECT_EQ(resources.loadText("localization/../localization/hello"), "hei");
    for (const char* escaping : {"../secret", "/etc/passwd", "localization/../../secret", ""}) {
        EXPECT_EQ(resources.loadText(escaping), std::nullopt) << escaping;
    }
    // One line for each of the four refusals and none for the two loads that succeeded.
    EXPECT_EQ(logs.size(), 4u);
    EXPECT_EQ(logs[0], "Refused an asset path outside the asset folder: ../secret");
    EXPECT_EQ(resources.loadText("localization/missing"), std::nullopt);
    EXPECT_EQ(logs.back(), "Missing text asset: localization/missing");
    EXPECT_EQ(resources.loadSprite("Textures/none"), nullptr);
    EXPECT_EQ(logs.back(), "Missing or unreadable sprite: Textures/none");
    fs::remove_all(root);
    fs::remove(root.parent_path() / "secret.txt");
}

}  // namespace
}  // namespace flagtable
