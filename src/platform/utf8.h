#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace flagtable {

struct DecodedChar {
    char32_t codePoint;
    std::size_t length;  // bytes
};

// The text's first character, or nothing when it does not start with a
// well-formed one: overlong forms, surrogates and values past U+10FFFF count as
// malformed.
std::optional<DecodedChar> decodeFirstChar(std::string_view text);

// Code points of UTF-8 text; each byte that starts no well-formed sequence
// (overlong forms and surrogates included) becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace flagtable
