/*
 * Maps a system locale to a language's English name, and checks such names when a user types one.
 * Both directions read the same table, so a language added there is recognised as a code and
 * accepted as a name at once. Several codes may share a name, as nb, nn and no do for Norwegian.
 */
#include "platform/locale_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace flagtable {
namespace {

// ISO 639 codes (two letters, and the three-letter ones some systems report).
constexpr std::array<std::pair<std::string_view, std::string_view>, 50> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},
    {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"se", "Sami"},       {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sr", "Serbian"},
    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},    {"fil", "Filipino"},  {"fin", "Finnish"},
    {"swe", "Swedish"},   {"nob", "Norwegian"},
}};

}  // namespace

std::string languageNameForLocale(std::string_view locale) {
    // "fi_FI.UTF-8", "sv-SE", "fr@euro": the language is the leading letters.
    std::string code;
    // Letters are lowered, so "FI" and "fi" match alike. The casts to unsigned char are needed
    // because isalpha and tolower are undefined for negative values other than EOF.
    for (char ch : locale) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // Only a whole code matches: "C.UTF-8" yields "c", which is not in the table, and so gives
    // "Unknown", as does an empty locale. Keep the array's size equal to its entries: a spare slot
    // would hold empty strings and match an empty code.
    const auto it = std::find_if(kLanguages.begin(), kLanguages.end(),
                                 [&](const auto& entry) { return entry.first == code; });
    return std::string(it == kLanguages.end() ? "Unknown" : it->second);
}

// The comparison is exact, so "finnish" is refused. "Unknown" has no table entry and needs its own
// test, which makes each result of languageNameForLocale a valid name here.
bool isLanguageName(std::string_view name) {
    return name == "Unknown" ||
           std::any_of(kLanguages.begin(), kLanguages.end(),
                       [&](const auto& entry) { return entry.second == name; });
}

}  // namespace flagtable
