/*
 * Reduces a browser language tag to its lower-cased first subtag and looks that up in a small
 * table, with English for whatever the table lacks.
 */
#include "platform/web/web_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace flagtable {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLanguages{{
    {"en", "English"},
    {"fi", "Finnish"},
    {"sv", "Swedish"},
    {"nb", "Norwegian"},
    {"no", "Norwegian"},
    {"nn", "Norwegian"},
    {"da", "Danish"},
    {"fr", "French"},
}};

}  // namespace

std::string gameLanguageForTag(std::string_view tag) {
    // The primary subtag: the letters before the first "-" or "_".
    std::string code;
    // "FI-fi" stops at the dash and leaves "fi", so Finnish. An empty tag, or one starting with a
    // digit, leaves the code empty, which matches no row.
    for (char ch : tag) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const auto it = std::find_if(kLanguages.begin(), kLanguages.end(),
                                 [&](const auto& entry) { return entry.first == code; });
    return std::string(it == kLanguages.end() ? "English" : it->second);
}

}  // namespace flagtable
