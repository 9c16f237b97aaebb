/*
 * Checks the choice of game language from a browser's language tag, by its primary part alone and
 * in either letter case, with English for the rest.
 */
#include "platform/web/web_language.h"

#include <gtest/gtest.h>

namespace flagtable {
namespace {

TEST(WebLanguage, TheGamesLanguagesByTheirPrimaryTag) {
    EXPECT_EQ(gameLanguageForTag("en-US"), "English");
    EXPECT_EQ(gameLanguageForTag("fi-FI"), "Finnish");
    EXPECT_EQ(gameLanguageForTag("sv"), "Swedish");
    EXPECT_EQ(gameLanguageForTag("nb-NO"), "Norwegian");
    EXPECT_EQ(gameLanguageForTag("no"), "Norwegian");
    EXPECT_EQ(gameLanguageForTag("NN"), "Norwegian");
    EXPECT_EQ(gameLanguageForTag("da_DK"), "Danish");
    EXPECT_EQ(gameLanguageForTag("fr-CA"), "French");
}

TEST(WebLanguage, AnyOtherLanguageIsEnglish) {
    EXPECT_EQ(gameLanguageForTag("de-DE"), "English");
    // Shares its first two letters with Finnish's fi, so the whole primary part must be compared.
    EXPECT_EQ(gameLanguageForTag("fil"), "English");
    EXPECT_EQ(gameLanguageForTag(""), "English");
    EXPECT_EQ(gameLanguageForTag("f"), "English");
}

}  // namespace
}  // namespace flagtable
