/*
 * Checks the shipped text files of all six languages as they lie in the source tree. The first
 * test runs each table through the game's parser and compares its keys with the country table and
 * the menu keys; the second reads the raw lines, because the parser would hide a lower-case start;
 * the third looks only at the form of the information texts. An ASSERT ends its test at once, so
 * languages after a failing one go unchecked, while an EXPECT lets the loop go on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "localization/country_table.h"
#include "localization/localization_file.h"

namespace flagtable {
namespace {

const std::string kDir = std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/localization/";

struct Language {
    const char* suffix;
    const char* playButton;  // tells the languages apart, catching a file under the wrong suffix
};
constexpr Language kLanguages[] = {{"_EN", "Play"},  {"_FI", "Pelaa"}, {"_SE", "Spela"},
                                   {"_NO", "Spill"}, {"_DK", "Spil"},  {"_FR", "Jouer"}};
constexpr const char* kMenuKeys[] = {"PLAY_BUTTON",    "OPTIONS_BUTTON", "BACK_BUTTON",
                                     "CONTINENT_NA",   "CONTINENT_EU",   "CONTINENT_AS",
                                     "CONTINENT_SA",   "CONTINENT_AF",   "CONTINENT_OC",
                                     "TRIVIA_COUNTRY", "TRIVIA_CAPITAL"};

// Binary mode keeps carriage returns in the text for the tests to find. Only a failed open gives
// false; an empty file reads as an empty string, which the callers test for themselves.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Decodes one character per round. The lead byte sets the length n, its own payload bits and the
// smallest code point that needs that length; each following byte adds six bits. E2 82 AC, for
// example, gives 0x2, 0x82 and then 0x20AC, which is above the minimum of 0x800.
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char lead = b(i);
        std::size_t n;
        char32_t cp, min;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            n = 2, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            n = 3, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            n = 4, cp = lead & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // Without this, a sequence cut off at the end would be read past the text.
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // Refuses overlong forms, such as C0 80 which decodes to 0, then values beyond Unicode's
        // last code point and the surrogate range.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

TEST(LocalizationAssets, EachFileHoldsEveryCountryAndMenuKeyOnce) {
    std::set<std::string> wanted;
    for (const auto& row : kCountryTable) wanted.emplace(row.code);
    for (const char* key : kMenuKeys) wanted.emplace(key);
    // 195 country codes and 11 menu keys. A set drops repeats, so a code listed twice would make
    // the count fall short.
    ASSERT_EQ(wanted.size(), 206u);

    for (const auto& language : kLanguages) {
        const std::string path = kDir + "zelv_loc" + language.suffix + ".txt";
        std::string text;
        ASSERT_TRUE(readFile(path, text)) << path;
        EXPECT_TRUE(isValidUtf8(text)) << path;
        EXPECT_EQ(text.find('\r'), std::string::npos) << path;
        // Has to stop the test here, since back on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << path << ": the last entry needs its line feed";

        const ParsedLocalization parsed = parseLocalizationFile(text);
        for (const auto& problem : parsed.problems) ADD_FAILURE() << path << ": " << problem;
        // The count and the key set work together: the set alone would hide a key listed twice,
        // the count alone a wrong key.
        EXPECT_EQ(parsed.entries.size(), 206u) << path;

        std::set<std::string> keys;
        for (const auto& entry : parsed.entries) {
            keys.insert(entry.key);
            EXPECT_FALSE(entry.displayText.empty()) << path << " " << entry.key;
            EXPECT_FALSE(entry.capital.empty()) << path << " " << entry.key;
            if (entry.key == "PLAY_BUTTON") {
                EXPECT_EQ(entry.displayText, language.playButton) << path;
            }
        }
        EXPECT_EQ(keys, wanted) << path;
    }
}

// The parser upper-cases display texts anyway; the files should not rely on it.
TEST(LocalizationAssets, DisplayTextsAreWrittenCapitalized) {
    for (const auto& language : kLanguages) {
        const std::string path = kDir + "zelv_loc" + language.suffix + ".txt";
        std::string text;
        ASSERT_TRUE(readFile(path, text)) << path;
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);  // header
        while (std::getline(lines, line)) {
            const auto first = line.find(';');
            // In "PLAY_BUTTON;Play;" the semicolons are at 11 and 16, so the text is the 4
            // characters from 12. With no semicolon at all, first + 1 wraps to 0, the second
            // search fails as well and the check below catches it.
            const auto second = line.find(';', first + 1);
            ASSERT_NE(second, std::string::npos) << path << ": " << line;
            const std::string display = line.substr(first + 1, second - first - 1);
            EXPECT_EQ(upperFirst(display), display) << path << ": " << line;
        }
    }
}

TEST(LocalizationAssets, InformationTextsExistAsUtf8) {
    for (const auto& language : kLanguages) {
        const std::string path = kDir + "app_info_text_2018" + language.suffix + ".txt";
        std::string text;
        ASSERT_TRUE(readFile(path, text)) << path;
        EXPECT_FALSE(text.empty()) << path;
        EXPECT_TRUE(isValidUtf8(text)) << path;
        EXPECT_EQ(text.find('\r'), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace flagtable
