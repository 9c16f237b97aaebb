#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace flagtable {
namespace {

TEST(Utf8, DecodesAndReplacesEachStrayByte) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"", U""},
        {"Abc", U"Abc"},
        {"\xC3\x8Eles", U"\u00CEles"},
        {"\xE2\x82\xAC 5", U"\u20AC 5"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF!", U"a\uFFFD!"},
        {"\x80\xBF", U"\uFFFD\uFFFD"},                      // continuation bytes alone
        {"x\xE2\x82", U"x\uFFFD\uFFFD"},                    // cut short at the end
        {"\xE2\x82 A", U"\uFFFD\uFFFD A"},                  // cut short by a space
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(decodeUtf8(text), expected) << text;
}

}  // namespace
}  // namespace flagtable
