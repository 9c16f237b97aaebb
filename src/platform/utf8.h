#pragma once

#include <string>
#include <string_view>

namespace flagtable {

// Code points of UTF-8 text; each byte that starts no well-formed sequence
// (overlong forms and surrogates included) becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace flagtable
