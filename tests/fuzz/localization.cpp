// The localization parser: every line after the header is an entry or a problem, keys are
// unique, fields never hold their separators, and upper-casing keeps the text's characters.
#include <algorithm>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "localization/localization_file.h"
#include "platform/utf8.h"

namespace {

using flagtable::decodeFirstChar;
using flagtable::decodeUtf8;

void checkUpperFirst(std::string_view text) {
    const std::string upper = flagtable::upperFirst(text);
    if (!decodeFirstChar(text)) {
        FUZZ_CHECK(upper == text);
        return;
    }
    FUZZ_CHECK(decodeFirstChar(upper));
    FUZZ_CHECK(decodeUtf8(upper).size() == decodeUtf8(text).size());
}

bool holdsSeparator(std::string_view field) {
    return field.find_first_of(";\n") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = flagtable::fuzz::asText(data, size);
    checkUpperFirst(text);
    const auto parsed = flagtable::parseLocalizationFile(text);
    const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // The header and whatever follows the last line feed don't count: "h\na;b;c\n" has two line
    // feeds and one line read. With no line feed the subtraction would wrap round, hence the test.
    const std::size_t linesRead = lineFeeds > 0 ? lineFeeds - 1 : 0;
    FUZZ_CHECK(parsed.entries.size() + parsed.problems.size() == linesRead);
    std::set<std::string> keys;
    for (const auto& entry : parsed.entries) {
        // The second member of insert's result is false when the key was there already, so a
        // duplicate fails here.
        FUZZ_CHECK(keys.insert(entry.key).second);
        FUZZ_CHECK(!holdsSeparator(entry.key));
        FUZZ_CHECK(!holdsSeparator(entry.displayText));
        FUZZ_CHECK(!holdsSeparator(entry.capital));
        checkUpperFirst(entry.displayText);
    }
    return 0;
}
