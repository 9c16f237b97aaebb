/*
 * Fixes the rules for reading a localization text: how the first letter of a display name is
 * raised, and how semicolon-separated lines become entries. Parsing yields both entries and a list
 * of problems, so the tests check what was kept and what was reported. The capitalisation cases
 * stand alone, and the parser cases then show the same rule applied to the second field only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/localization_file.h"

namespace flagtable {
namespace {

// One row of the capitalisation table; the name appears in the failure message, since some inputs
// are not printable.
struct UpperCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(UpperFirst, MapsOnlyTheFirstCharacter) {
    // The result can differ in length from the input: dotless i goes from two bytes to one, turned
    // a from two to three. Malformed UTF-8 must come back byte for byte. Literals such as "\x80"
    // "abc" are split because a hex escape would otherwise take the following a, b and c as more
    // digits.
    const std::vector<UpperCase> cases = {
        {"ascii", "finland", "Finland"},
        {"already upper", "Finland", "Finland"},
        {"a ring", "åland", "Åland"},
        {"e acute, rest untouched", "éé", "Éé"},
        {"o umlaut", "öljy", "Öljy"},
        {"sharp s has no simple mapping", "ßtraße", "ßtraße"},
        {"greek", "ελλάδα", "Ελλάδα"},
        {"cyrillic", "россия", "Россия"},
        {"dz digraph takes the upper, not the title form", "ǆungla", "Ǆungla"},
        {"dotless i shrinks to one byte", "ıa", "Ia"},
        {"turned a grows to three bytes", "ɐb", "\u2C6Fb"},
        {"four-byte letter", "\U00010428x", "\U00010400x"},
        {"digit", "1st place", "1st place"},
        {"punctuation", "'s-Hertogenbosch", "'s-Hertogenbosch"},
        {"space first", " finland", " finland"},
        {"empty", "", ""},
        {"truncated sequence", "\xC3", "\xC3"},
        {"lone continuation byte",
         "\x80"
         "abc",
         "\x80"
         "abc"},
        {"overlong slash",
         "\xC0\xAF"
         "a",
         "\xC0\xAF"
         "a"},
        {"overlong a", "\xC1\xA1", "\xC1\xA1"},
        {"surrogate",
         "\xED\xA0\x80"
         "a",
         "\xED\xA0\x80"
         "a"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"invalid lead byte",
         "\xFF"
         "a",
         "\xFF"
         "a"},
        {"bad continuation after a valid lead",
         "\xC3"
         "a",
         "\xC3"
         "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(upperFirst(c.input), c.expected) << c.name;
}

// One row of the parser table, for texts that must parse without a reported problem.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<LocalizationEntry> expected;
};

TEST(ParseLocalizationFile, ReadsEntriesBetweenHeaderAndLastPiece) {
    // The text is cut at line feeds, and the first and last pieces are dropped. With a final line
    // feed the last piece is empty, so nothing is lost; without one, the Tukholma line is that
    // piece and disappears. An empty text is a single piece and gives no entries. Only line feeds
    // separate lines, so a carriage return stays in whichever field ends the line.
    const std::vector<ParseCase> cases = {
        {"final line feed keeps every entry",
         "KEY;Text;Capital\nFIN;suomi;Helsinki\nSWE;ruotsi;Tukholma\n",
         {{"FIN", "Suomi", "Helsinki"}, {"SWE", "Ruotsi", "Tukholma"}}},
        {"no final line feed loses the last line",
         "KEY;Text;Capital\nFIN;suomi;Helsinki\nSWE;ruotsi;Tukholma",
         {{"FIN", "Suomi", "Helsinki"}}},
        {"header with three fields is never an entry",
         "FIN;Finland;Helsinki\nSWE;Sweden;Stockholm\n",
         {{"SWE", "Sweden", "Stockholm"}}},
        {"carriage returns stay in the capital",
         "KEY;Text;Capital\r\nFIN;finland;Helsinki\r\nSWE;Sweden;Stockholm\r\n",
         {{"FIN", "Finland", "Helsinki\r"}, {"SWE", "Sweden", "Stockholm\r"}}},
        {"carriage return of a four-field line goes with the ignored field",
         "H\r\nFIN;Finland;Helsinki;extra\r\n",
         {{"FIN", "Finland", "Helsinki"}}},
        {"nothing is trimmed and the capital keeps its case",
         "H\n FIN ; finland ;helsinki \n",
         {{" FIN ", " finland ", "helsinki "}}},
        {"fields past the third are ignored",
         "H\nFIN;Finland;Helsinki;Espoo;Tampere\n",
         {{"FIN", "Finland", "Helsinki"}}},
        {"accented first letter", "H\nALA;åland;Mariehamn\n", {{"ALA", "Åland", "Mariehamn"}}},
        {"empty display text", "H\nFIN;;Helsinki\n", {{"FIN", "", "Helsinki"}}},
        {"only a header", "KEY;Text;Capital\n", {}},
        {"empty text", "", {}},
        {"empty header line", "\n", {}},
    };
    for (const auto& c : cases) {
        const ParsedLocalization parsed = parseLocalizationFile(c.text);
        EXPECT_EQ(parsed.entries, c.expected) << c.name;
        // Dropping an unterminated last line is not reported as a problem either.
        EXPECT_TRUE(parsed.problems.empty()) << c.name;
    }
}

TEST(ParseLocalizationFile, SkipsShortLinesAndNamesThem) {
    const auto parsed =
        parseLocalizationFile("H\nFIN;Finland;Helsinki\nSWE;Sweden\n\nNOR;Norway;Oslo\n");
    const std::vector<LocalizationEntry> expected = {{"FIN", "Finland", "Helsinki"},
                                                     {"NOR", "Norway", "Oslo"}};
    EXPECT_EQ(parsed.entries, expected);
    // Must be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_NE(parsed.problems[0].find("line 3"), std::string::npos) << parsed.problems[0];
    EXPECT_NE(parsed.problems[1].find("line 4"), std::string::npos) << parsed.problems[1];
}

// The later FIN line is dropped whole, so neither its text nor its capital overwrites the first;
// the problem names both the line and the key.
TEST(ParseLocalizationFile, RepeatedKeyKeepsTheFirstEntry) {
    const auto parsed = parseLocalizationFile(
        "H\nFIN;Finland;Helsinki\nSWE;Sweden;Stockholm\nFIN;Suomi;Helsingfors\n");
    const std::vector<LocalizationEntry> expected = {{"FIN", "Finland", "Helsinki"},
                                                     {"SWE", "Sweden", "Stockholm"}};
    EXPECT_EQ(parsed.entries, expected);
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_NE(parsed.problems[0].find("line 4"), std::string::npos) << parsed.problems[0];
    EXPECT_NE(parsed.problems[0].find("FIN"), std::string::npos) << parsed.problems[0];
}

TEST(ParseLocalizationFile, KeysDifferingOnlyInCaseAreDistinct) {
    const auto parsed = parseLocalizationFile("H\nFIN;Finland;Helsinki\nfin;finland;helsinki\n");
    ASSERT_EQ(parsed.entries.size(), 2u);
    // Only the display text is capitalised; the key and the capital keep their lower case.
    EXPECT_EQ(parsed.entries[1], (LocalizationEntry{"fin", "Finland", "helsinki"}));
    EXPECT_TRUE(parsed.problems.empty());
}

}  // namespace
}  // namespace flagtable
