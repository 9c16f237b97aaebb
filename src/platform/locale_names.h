#pragma once

#include <string>
#include <string_view>

namespace flagtable {

// The English name of a locale's language: "fi_FI" and "fi" give "Finnish",
// every Norwegian form ("nb", "nn", "no") gives "Norwegian". Unknown codes
// give "Unknown".
std::string languageNameForLocale(std::string_view locale);
// Whether a device could name its language so: one of those names, or "Unknown".
bool isLanguageName(std::string_view name);

}  // namespace flagtable
