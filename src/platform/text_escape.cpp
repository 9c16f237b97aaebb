/*
 * Works byte by byte in both directions, which leaves UTF-8 intact: the bytes of a multi-byte
 * character are 0x80 or above and match no escape.
 */
#include "platform/text_escape.h"

namespace flagtable {

std::string escapeText(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += ch;
        }
    }
    return out;
}

std::optional<std::string> unescapeText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the escaped character, so a pair is consumed as one: backslash, backslash, n
        // gives a backslash and the letter n, not a line break.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace flagtable
