#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flagtable {

// Backslash escapes for one-line text: \\ \" \t \n \r.
std::string escapeText(std::string_view text);
// The inverse; nothing for a dangling or unknown escape.
std::optional<std::string> unescapeText(std::string_view text);

}  // namespace flagtable
