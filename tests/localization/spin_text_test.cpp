/*
 * Pins the chain from stored language name to file suffix to the two-line text shown while the
 * globe spins. Each link is tested alone with tables, then the chain is run from a preferences
 * object. Unknown input at either link ends in English instead of an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/spin_text.h"
#include "platform/preference_keys.h"

namespace flagtable {
namespace {

TEST(LanguageSuffix, OnlyTheSixExactNamesLeaveEnglish) {
    // Matching is exact: a different case, a trailing space, a suffix passed as a name, or a
    // language without a file such as German gives _EN.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"English", "_EN"}, {"Finnish", "_FI"}, {"Swedish", "_SE"}, {"Norwegian", "_NO"},
        {"Danish", "_DK"},  {"French", "_FR"},  {"German", "_EN"},  {"finnish", "_EN"},
        {"FRENCH", "_EN"},  {"Danish ", "_EN"}, {"", "_EN"},        {"_FI", "_EN"},
    };
    for (const auto& [name, suffix] : cases) EXPECT_EQ(languageSuffix(name), suffix) << name;
}

TEST(SpinText, EachSuffixHasItsTwoLines) {
    // The last three rows show that an unknown, empty or lower-case suffix gets the English text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"_FR", "Pendant que le globe tourne, \ncontinuer à jouer au jeu de société"},
        {"_DK", "Mens kloden snurrer, \nfortsætte med at spille brætspillet"},
        {"_NO", "Mens kloden snurrer, \nfortsette å spille brettspillet"},
        {"_SE", "Medan jordklotet snurrar, \nfortsätta att spela brädspelet"},
        {"_FI", "Niin kauan kun maapallo pyörii, \njatka lautapelin pelaamista"},
        {"_EN", "While the globe is spinning, \ncontinue to play the board game"},
        {"_XX", "While the globe is spinning, \ncontinue to play the board game"},
        {"", "While the globe is spinning, \ncontinue to play the board game"},
        {"_fr", "While the globe is spinning, \ncontinue to play the board game"},
    };
    for (const auto& [suffix, text] : cases) EXPECT_EQ(spinTextFor(suffix), text) << suffix;
}

TEST(SpinText, FollowsTheStoredLanguageAndDefaultsToEnglish) {
    Preferences prefs;
    // Nothing is stored yet, so this is the first-run case.
    EXPECT_EQ(savedLanguageSuffix(prefs), "_EN");
    EXPECT_EQ(spinTextFor(savedLanguageSuffix(prefs)),
              "While the globe is spinning, \ncontinue to play the board game");
    prefs.set(prefkeys::savedLanguage, "Swedish");
    EXPECT_EQ(savedLanguageSuffix(prefs), "_SE");
    // Overwrites Swedish, so _EN shows that an unknown name does not keep the earlier suffix.
    prefs.set(prefkeys::savedLanguage, "Klingon");
    EXPECT_EQ(savedLanguageSuffix(prefs), "_EN");
}

}  // namespace
}  // namespace flagtable
