/*
 * Checks the shipped media on disk against what the program expects of it: picture sizes, clip and
 * movie lengths, and the fonts. The tests build their paths under kAssets and hand them to the
 * probes of platform/media_probe.h, or read the bytes themselves. A probe may return no value, so
 * a test asserts that there is one, or supplies a fallback, before reading it. The tests share no
 * state but that path and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "localization/country_table.h"
#include "platform/media_probe.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;
const fs::path kAssets = FLAGTABLE_SOURCE_ASSET_DIR;

// The table and the directory are compared both ways: each row must have its picture, and each
// directory entry must be a name collected from the rows. An extra file of any type therefore
// fails as well.
TEST(MediaAssets, EveryCountryHasItsFlagAtFullSizeAndNothingElseIsThere) {
    const fs::path dir = kAssets / "Textures" / "flags";
    std::set<std::string> expected;
    for (const auto& row : kCountryTable) {
        const std::string name = std::string(row.key) + ".png";
        expected.insert(name);
        const auto size = pngSize((dir / name).string());
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, 640u) << name;
        EXPECT_EQ(size->height, 480u) << name;
    }
    // a stale picture under an old key would never be loaded, only shipped
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(expected.count(entry.path().filename().string())) << entry.path();
}

TEST(MediaAssets, LanguageFlagsExist) {
    for (const char* language :
         {"English", "Finnish", "Swedish", "Norwegian", "Danish", "French"}) {
        const auto size = pngSize(
            (kAssets / "Textures" / "languages" / (std::string(language) + ".png")).string());
        ASSERT_TRUE(size) << language;
        EXPECT_EQ(size->width, 160u) << language;
        EXPECT_EQ(size->height, 120u) << language;
    }
}

TEST(MediaAssets, ClipsDecodeWithTheirLengths) {
    struct Clip {
        const char* name;
        double min, max;
    };
    // the loop is started 17.4 s into the opening, so that one is tight
    const Clip clips[] = {{"MusicStart", 17.1, 17.7},
                          {"MusicLoop", 24, 40},
                          {"MusicRound", 16, 32},
                          {"Sound_FX", 1.5, 3},
                          {"Sound_FX2", 0.05, 0.15}};
    // The assertion on the optional comes first because dereferencing an empty one is undefined.
    // It also ends the test at the first clip that cannot be probed, while a length out of range
    // lets the loop go on.
    for (const auto& clip : clips) {
        const auto seconds = oggVorbisDurationSeconds(
            (kAssets / "audio" / (std::string(clip.name) + ".ogg")).string());
        ASSERT_TRUE(seconds) << clip.name;
        EXPECT_GE(*seconds, clip.min) << clip.name;
        EXPECT_LE(*seconds, clip.max) << clip.name;
    }
}

TEST(MediaAssets, ClipLengthsComeFromTheLastPageExactly) {
    const std::pair<const char*, double> clips[] = {{"MusicStart", 17.4},
                                                    {"MusicLoop", 34.8},
                                                    {"MusicRound", 24.0},
                                                    {"Sound_FX", 2.6},
                                                    {"Sound_FX2", 0.08}};
    for (const auto& [name, seconds] : clips) {
        const auto path = kAssets / "audio" / (std::string(name) + ".ogg");
        std::ifstream in(path, std::ios::binary);
        // The empty braces make the end iterator, so this reads to the end of the file. The outer
        // braces keep the line from being parsed as a function declaration.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // the whole-file probe, which checks every page, agrees with the ends
        EXPECT_EQ(oggVorbisDurationSeconds(path.string()), oggVorbisDurationFromBytes(bytes))
            << name;
        // A failed probe becomes -1, which is far from each listed length, so it fails here
        // instead of dereferencing an empty optional.
        EXPECT_NEAR(oggVorbisDurationSeconds(path.string()).value_or(-1), seconds, 1e-12) << name;
    }
}

TEST(MediaAssets, IntroMovieLastsAboutFourSeconds) {
    const auto seconds = mp4DurationSeconds((kAssets / "movies" / "FlagsIntroWide.mp4").string());
    ASSERT_TRUE(seconds);
    EXPECT_GE(*seconds, 3.0);
    EXPECT_LE(*seconds, 5.0);
}

TEST(MediaAssets, FontsAreTrueTypeFilesWithTheirLicence) {
    for (const char* font : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
        std::ifstream in(kAssets / "fonts" / font, std::ios::binary);
        unsigned char head[4] = {};
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), 4)) << font;
        // TrueType outlines are marked by the big-endian version 1.0: bytes 00 01 00 00 give 1 <<
        // 16 = 0x00010000. An OpenType font with CFF outlines starts with "OTTO" and would fail.
        EXPECT_EQ(head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3], 0x00010000) << font;
    }
    EXPECT_TRUE(fs::is_regular_file(kAssets / "fonts" / "OFL.txt"));
}

}  // namespace
}  // namespace flagtable
