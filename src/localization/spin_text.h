#pragma once

#include <string_view>

#include "platform/preferences.h"

namespace flagtable {

// The suffix that selects a language's files. Exact and case-sensitive: any
// name outside the six, "english" included, reads the English files.
std::string_view languageSuffix(std::string_view languageName);

// The suffix of the stored language; "English" when nothing is stored yet.
std::string_view savedLanguageSuffix(const Preferences& prefs);

// The two-line hint shown while the globe turns; unknown suffixes get English.
std::string_view spinTextFor(std::string_view suffix);

}  // namespace flagtable
