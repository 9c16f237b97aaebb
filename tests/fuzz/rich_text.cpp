// The rich-text parser: spans are never empty, neighbours differ in style, their text is the
// input's with some tags taken out, and text without tags is one span as it was.
#include <string>

#include "fuzz_check.h"
#include "platform/rich_text.h"

namespace {

using flagtable::TextSpan;

bool isSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == whole.npos) return false;
        ++at;
    }
    return true;
}

bool inUnitRange(float channel) {
    return channel >= 0 && channel <= 1;
}

void check(std::string_view text, bool baseBold) {
    const auto spans = flagtable::parseRichText(text, baseBold);
    std::string joined;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TextSpan& span = spans[i];
        FUZZ_CHECK(!span.text.empty());
        FUZZ_CHECK(!baseBold || span.bold);
        if (span.color) {
            const auto c = *span.color;
            FUZZ_CHECK(inUnitRange(c.r) && inUnitRange(c.g) && inUnitRange(c.b) &&
                       inUnitRange(c.a));
        }
        if (i > 0) FUZZ_CHECK(spans[i - 1].bold != span.bold || spans[i - 1].color != span.color);
        joined += span.text;
    }
    FUZZ_CHECK(isSubsequence(joined, text));
    if (text.find('>') == text.npos) {
        FUZZ_CHECK(joined == text);
        FUZZ_CHECK(spans.size() <= 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = flagtable::fuzz::asText(data, size);
    check(text, false);
    check(text, true);
    return 0;
}
