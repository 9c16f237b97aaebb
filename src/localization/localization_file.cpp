/*
 * Turns the text of a localization file into entries and a list of readable problems. The text is
 * cut into lines and the lines into fields, all as views into the caller's buffer; strings are
 * copied only when an entry or a problem is stored. A bad line is reported and skipped, so it does
 * not stop the rest.
 */
#include "localization/localization_file.h"

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "localization/unicode_upper_table.h"
#include "platform/utf8.h"

namespace flagtable {
namespace {

// Writes one code point in the shortest UTF-8 form. For U+00C4 the two-byte branch gives 0xC0 | 3
// = 0xC3 and 0x80 | 4 = 0x84.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Keeps empty pieces: "a;b;" gives "a", "b" and an empty third field, and an empty text gives one
// empty piece. The views are valid only as long as the text behind them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::string upperFirst(std::string_view utf8) {
    // Only a real character gets upper-cased.
    const auto first = decodeFirstChar(utf8);
    if (!first) return std::string(utf8);
    const char32_t upper = simpleUpperCase(first->codePoint);
    if (upper == first->codePoint) return std::string(utf8);
    // The upper-case form may take a different number of bytes (ı -> I).
    std::string out;
    out.reserve(utf8.size() + 2);
    appendUtf8(out, upper);
    // Skips the bytes of the old first character, not of the new one, since the two lengths may
    // differ.
    out.append(utf8.substr(first->length));
    return out;
}

ParsedLocalization parseLocalizationFile(std::string_view text) {
    ParsedLocalization parsed;
    const std::vector<std::string_view> lines = split(text, '\n');
    std::unordered_map<std::string_view, std::size_t> firstLineOfKey;
    // Starts after the header and stops before the last piece. A header and one entry, both ended
    // by a line feed, split into three pieces, of which only index 1 is read.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::size_t lineNumber = i + 1;
        const std::vector<std::string_view> fields = split(lines[i], ';');
        // An empty line between others has a single field and is reported here as well. Fields
        // after the third are ignored.
        if (fields.size() < 3) {
            parsed.problems.push_back("line " + std::to_string(lineNumber) +
                                      ": fewer than three ';'-separated fields, skipped");
            continue;
        }
        // For a repeated key emplace inserts nothing and returns the earlier element, which
        // supplies the first line number for the message. Lines that were too short never get this
        // far, so they do not claim a key.
        const auto [seen, isNew] = firstLineOfKey.emplace(fields[0], lineNumber);
        if (!isNew) {
            parsed.problems.push_back("line " + std::to_string(lineNumber) + ": key \"" +
                                      std::string(fields[0]) + "\" already on line " +
                                      std::to_string(seen->second) + ", skipped");
            continue;
        }
        parsed.entries.push_back(
            {std::string(fields[0]), upperFirst(fields[1]), std::string(fields[2])});
    }
    return parsed;
}

}  // namespace flagtable
