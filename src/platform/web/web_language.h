#pragma once

#include <string>
#include <string_view>

namespace flagtable {

// The English name of a browser language tag ("fi-FI", "nb", "sv") among the
// game's languages; any other language is "English".
std::string gameLanguageForTag(std::string_view tag);

}  // namespace flagtable
