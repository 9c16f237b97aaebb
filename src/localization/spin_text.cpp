/*
 * Holds the fixed table of the six languages and searches it by name or by suffix. A stored name
 * such as "Danish" gives "_DK", and that suffix in turn finds the Danish hint. The returned views
 * point at string literals, so they stay valid for the whole run.
 */
#include "localization/spin_text.h"

#include <array>

#include "platform/preference_keys.h"

namespace flagtable {
namespace {

// One row ties the three together, so a language added here is known to both searches.
struct LanguageRow {
    std::string_view name;
    std::string_view suffix;
    std::string_view spinText;
};

// The spin texts are part of the program, not of the localization files.
constexpr std::array<LanguageRow, 6> kLanguages{{
    {"English", "_EN", "While the globe is spinning, \ncontinue to play the board game"},
    {"Finnish", "_FI", "Niin kauan kun maapallo pyörii, \njatka lautapelin pelaamista"},
    {"Swedish", "_SE", "Medan jordklotet snurrar, \nfortsätta att spela brädspelet"},
    {"Norwegian", "_NO", "Mens kloden snurrer, \nfortsette å spille brettspillet"},
    {"Danish", "_DK", "Mens kloden snurrer, \nfortsætte med at spille brætspillet"},
    {"French", "_FR", "Pendant que le globe tourne, \ncontinuer à jouer au jeu de société"},
}};

}  // namespace

std::string_view languageSuffix(std::string_view languageName) {
    for (const auto& row : kLanguages) {
        if (row.name == languageName) return row.suffix;
    }
    // Row 0 is the fallback here and in spinTextFor(), so English has to stay first.
    return kLanguages[0].suffix;
}

std::string_view savedLanguageSuffix(const Preferences& prefs) {
    return languageSuffix(prefs.get(prefkeys::savedLanguage));
}

std::string_view spinTextFor(std::string_view suffix) {
    // Suffixes are compared whole, leading underscore included: "DK" would get the English text.
    for (const auto& row : kLanguages) {
        if (row.suffix == suffix) return row.spinText;
    }
    return kLanguages[0].spinText;
}

}  // namespace flagtable
