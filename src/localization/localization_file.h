#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flagtable {

// One line of a localization file: a country code or menu key, the text shown
// for it, and the third field (the capital for a country code).
struct LocalizationEntry {
    std::string key;
    std::string displayText;
    std::string capital;

    bool operator==(const LocalizationEntry&) const = default;
};

struct ParsedLocalization {
    std::vector<LocalizationEntry> entries;  // in file order, first of each key
    std::vector<std::string> problems;       // one readable text per skipped line
};

// Upper-cases the first code point by the simple Unicode mapping and leaves
// every other byte alone. Text that does not start with a well-formed UTF-8
// sequence comes back unchanged.
std::string upperFirst(std::string_view utf8);

// Lines end at '\n' only. The first line is a header and the last piece is
// never read, so a file without a final line feed loses its last line. Fields
// are split at ';' without trimming; a '\r' before the line feed stays in the
// third field.
ParsedLocalization parseLocalizationFile(std::string_view text);

}  // namespace flagtable
