#include "localization/localization_file.h"

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "localization/unicode_upper_table.h"

namespace flagtable {
namespace {

struct Decoded {
    char32_t cp;
    std::size_t length;
};

// Strict decoding: overlong forms, surrogates and values past U+10FFFF count
// as invalid, so that only real characters get upper-cased.
std::optional<Decoded> decodeFirst(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length;
    char32_t cp;
    char32_t minimum;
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
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Decoded{cp, length};
}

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
    const auto first = decodeFirst(utf8);
    if (!first) return std::string(utf8);
    const char32_t upper = simpleUpperCase(first->cp);
    if (upper == first->cp) return std::string(utf8);
    // The upper-case form may take a different number of bytes (ı -> I).
    std::string out;
    out.reserve(utf8.size() + 2);
    appendUtf8(out, upper);
    out.append(utf8.substr(first->length));
    return out;
}

ParsedLocalization parseLocalizationFile(std::string_view text) {
    ParsedLocalization parsed;
    const std::vector<std::string_view> lines = split(text, '\n');
    std::unordered_map<std::string_view, std::size_t> firstLineOfKey;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::size_t lineNumber = i + 1;
        const std::vector<std::string_view> fields = split(lines[i], ';');
        if (fields.size() < 3) {
            parsed.problems.push_back("line " + std::to_string(lineNumber) +
                                      ": fewer than three ';'-separated fields, skipped");
            continue;
        }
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
