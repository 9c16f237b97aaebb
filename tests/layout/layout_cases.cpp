/*
 * Supplies the layout tests with their hard cases: a spread of screen shapes and, for a given
 * language, the longest names in its localization file. The names are read from the source assets
 * on each call and picked by length, so a longer entry added to a file is tested without a change
 * here.
 */
#include "layout/layout_cases.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "localization/localization_file.h"
#include "platform/utf8.h"

namespace flagtable::testing {
namespace {

const std::map<std::string, std::string> kSuffix{{"English", "_EN"}, {"Finnish", "_FI"},
                                                 {"Swedish", "_SE"}, {"Norwegian", "_NO"},
                                                 {"Danish", "_DK"},  {"French", "_FR"}};

// Counts decoded characters, not bytes: "é" takes two bytes in UTF-8 but must count as one, or
// accented names would seem longer than they are.
std::size_t characters(const std::string& text) {
    return decodeUtf8(text).size();
}

}  // namespace

std::vector<ScreenSize> layoutScreens() {
    std::vector<ScreenSize> screens;
    for (const ScreenSize s :
         {ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{1280, 800},
          ScreenSize{1024, 768}, ScreenSize{2048, 1536}, ScreenSize{2340, 1080},
          ScreenSize{2400, 1080}, ScreenSize{2560, 1080}}) {
        screens.push_back(s);
        screens.push_back({s.height, s.width});
    }
    screens.push_back({640, 360});
    return screens;
}

LongestNames longestNames(const std::string& language) {
    std::ifstream in(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/localization/zelv_loc" +
                         kSuffix.at(language) + ".txt",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> countries;
    LongestNames longest;
    for (const LocalizationEntry& entry : parseLocalizationFile(text.str()).entries) {
        if (entry.capital.empty()) continue;  // a menu text
        countries.push_back(entry.displayText);
        if (characters(entry.capital) > characters(longest.capital))
            longest.capital = entry.capital;
    }
    // The sort is stable, so names of equal length keep their order and the same six are picked on
    // every run.
    std::stable_sort(countries.begin(), countries.end(),
                     [](const auto& a, const auto& b) { return characters(a) > characters(b); });
    // The minimum keeps a short list from being padded with empty names.
    countries.resize(std::min<std::size_t>(countries.size(), 6));
    longest.countries = countries;
    return longest;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    // Each line ends with the indent of the next, matching the one the tests print before the
    // first.
    for (const std::string& line : lines) out += line + "\n  ";
    return out;
}

}  // namespace flagtable::testing
