/*
 * Decodes UTF-8 one character at a time: decodeUtf8 calls decodeFirstChar on what is left of the
 * text, and after a malformed start skips a single byte, so decoding picks up again at the next
 * well-formed character.
 */
#include "platform/utf8.h"

namespace flagtable {

std::optional<DecodedChar> decodeFirstChar(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return DecodedChar{lead, 1};
    std::size_t length = 0;
    char32_t cp = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return DecodedChar{cp, length};
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // Each byte yields at most one code point, so this is enough.
    out.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = decodeFirstChar(text);
        out += decoded ? decoded->codePoint : char32_t{0xFFFD};
        text.remove_prefix(decoded ? decoded->length : 1);
    }
    return out;
}

}  // namespace flagtable
