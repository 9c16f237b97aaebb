/*
 * Checks how parseRichText cuts a string into spans carrying text, a bold flag and an optional
 * colour: tags it accepts vanish from the text, and the rest stays literal.
 */
#include "platform/rich_text.h"

#include <gtest/gtest.h>

namespace flagtable {
namespace {

TEST(RichText, SplitsBoldAndColourSpans) {
    const Color red{1, 0, 0, 1};
    // The last two hex digits are alpha, so 80 becomes 128/255, about 0.502.
    const Color half{0, 0, 1, 0x80 / 255.0f};
    struct Case {
        const char* text;
        std::vector<TextSpan> spans;
    };
    const Case cases[] = {
        {"plain", {{"plain", false, {}}}},
        {"a <b>bold</b> word", {{"a ", false, {}}, {"bold", true, {}}, {" word", false, {}}}},
        {"<color=#FF0000>red <b>both</b></color>.",
         {{"red ", false, red}, {"both", true, red}, {".", false, {}}}},
        {"<color=#0000FF80>x</color>", {{"x", false, half}}},
        // Not tags: kept as text.
        {"1 < 2 <i>x</i> </b>", {{"1 < 2 <i>x</i> </b>", false, {}}}},
        {"<color=#GGGGGG>y", {{"<color=#GGGGGG>y", false, {}}}},
        {"<b>open", {{"open", true, {}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseRichText(c.text, false), c.spans) << c.text;
    // The second argument is the boldness that untagged text starts with.
    EXPECT_EQ(parseRichText("x", true), (std::vector<TextSpan>{{"x", true, {}}}));
}

}  // namespace
}  // namespace flagtable
