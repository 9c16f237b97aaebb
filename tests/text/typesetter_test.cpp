/*
 * Lays out text with the shipped fonts and checks line breaking, placement, kerning, shrinking,
 * rich text, font failures and the reuse of layouts. A request goes into the typesetter, which
 * returns a layout with placed glyphs, ink bounds, a line count and whether it fits; each glyph
 * also names its rectangle in the shared glyph atlas. That link ties a layout to one atlas
 * generation, so the last tests force the atlas to start over and check which layouts are made
 * again. Expected positions come from a separately loaded regular face.
 */
#include "platform/typesetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/font_face.h"
#include "text/scratch_folder.h"

namespace flagtable {
namespace {

using testing::kShippedFonts;
using testing::ScratchFolder;

// Can break only after its four hyphens, which makes the line counts below predictable.
constexpr const char* kLongName = "Saint-Vincent-et-les-Grenadines";

// Leaves the other fields at their defaults: no box, no markup and no shrinking unless a test sets
// them.
TextLayoutRequest request(std::string text, int pixelSize) {
    TextLayoutRequest r;
    r.text = std::move(text);
    r.pixelSize = pixelSize;
    return r;
}

// Horizontal extent of drawn pixels, which can differ from the pen positions.
struct Ink {
    float left, right;
};

// The ink of glyphs [from, to) of a layout, which are in the order of the text.
Ink inkOf(const TextLayout& layout, std::size_t from, std::size_t to) {
    // Starts from a real glyph and not from 0, so the range must hold at least one glyph; at()
    // throws if it does not.
    Ink ink{layout.glyphs.at(from).min.x, layout.glyphs.at(from).max.x};
    for (std::size_t i = from; i < to; ++i) {
        ink.left = std::min(ink.left, layout.glyphs.at(i).min.x);
        ink.right = std::max(ink.right, layout.glyphs.at(i).max.x);
    }
    return ink;
}

// Tells whether each glyph's rectangle still holds pixels in the atlas as it is now and has the
// width the glyph is drawn with. A rectangle left over from before a restart could point at wiped,
// all-zero pixels. An empty layout passes.
bool drawnFromAtlas(const TextLayout& layout, const GlyphAtlas& atlas) {
    for (const PlacedGlyph& g : layout.glyphs) {
        std::uint8_t most = 0;
        for (int y = g.atlas.y; y < g.atlas.y + g.atlas.height; ++y) {
            const auto row = atlas.pixels().begin() + y * atlas.width();
            most =
                std::max(most, *std::max_element(row + g.atlas.x, row + g.atlas.x + g.atlas.width));
        }
        if (most == 0 || g.max.x - g.min.x != static_cast<float>(g.atlas.width)) return false;
    }
    return true;
}

struct TypesetterTest : ::testing::Test {
    // Declared before the typesetter, whose log callback appends to it, so it exists first and is
    // destroyed last.
    std::vector<std::string> logged;
    Typesetter typesetter{kShippedFonts,
                          [this](std::string_view line) { logged.emplace_back(line); }};
    // A second copy of the face, used to compute expected values without going through the
    // typesetter.
    std::unique_ptr<FontFace> regular = FontFace::load(kShippedFonts / "NotoSans-Regular.ttf").face;

    // Line height rounded up to whole pixels; the tests take it as the distance between lines.
    int lineSkip(int pixelSize) const {
        return static_cast<int>(
            std::ceil(regular->metrics(static_cast<float>(pixelSize)).lineSkip));
    }
};

TEST_F(TypesetterTest, WrapsAtSpacesAndAfterHyphensWithinTheBoxWidth) {
    const std::string paragraph =
        "Posez l'appareil \xC3\xA0 c\xC3\xB4t\xC3\xA9 du plateau et commencez \xC3\xA0 jouer.";
    struct Case {
        std::string text;
        // 0 sets no limit, so "Congo-Brazzaville" stays on one line and fits even with wrapping
        // on.
        float width;
        bool wrap;
        int lines;
        bool fits;
    };
    // Each newline starts a line, even an empty one: "Un", nothing, "Deux" and nothing after the
    // last newline make 4. A word or piece wider than the box is not split; it overflows and fits
    // turns false.
    const Case cases[] = {
        {"Congo-Brazzaville", 0, true, 1, true},
        {"Un\nDeux", 0, false, 2, true},
        {"Un\n\nDeux\n", 0, false, 4, true},
        {"\xC3\x8Eles Marshall", 100, true, 2, true},
        {"\xC3\x8Eles Marshall", 100, false, 1, false},
        {kLongName, 100, true, 4, false},  // after its hyphens; "Grenadines" stays whole
        {kLongName, 200, true, 2, true},
        {"Rzeczpospolita", 60, true, 1, false},  // one word stays whole
        {paragraph, 250, true, 3, true},
        {paragraph, 2000, true, 1, true},
    };
    for (const Case& c : cases) {
        TextLayoutRequest r = request(c.text, 20);
        r.boxWidth = c.width;
        r.wrap = c.wrap;
        r.align = TextAlign::Left;
        const auto layout = typesetter.layout(r);
        EXPECT_EQ(layout->lineCount, c.lines) << c.text << " in " << c.width;
        EXPECT_EQ(layout->fits, c.fits) << c.text << " in " << c.width;
        // Holds for overflowing text too, which may run out on the right but not on the left.
        EXPECT_GE(layout->inkMin.x, 0) << c.text;
        // The right edge means something only with a width set and a text that fits.
        if (c.fits && c.width > 0) {
            EXPECT_LE(layout->inkMax.x, c.width) << c.text;
        }
    }
}

TEST_F(TypesetterTest, CentresTheBlockOfLinesUpright) {
    const auto placed = [&](const char* text, float height) {
        TextLayoutRequest r = request(text, 30);
        r.boxHeight = height;
        return typesetter.layout(r);
    };
    const auto one = placed("Congo", 100), lower = placed("Congo", 60);
    const auto two = placed("Congo\nCongo", 100);
    // The middle of the box moves from 50 to 30, and the line must move with it by the same 20
    // pixels.
    EXPECT_FLOAT_EQ(one->inkMax.y - lower->inkMax.y, 20);
    // The first of two lines sits half a line higher, the second half a line lower.
    const float half = static_cast<float>(lineSkip(30)) / 2;
    EXPECT_NEAR(two->inkMax.y - one->inkMax.y, half, 0.5f);
    EXPECT_NEAR(one->inkMin.y - two->inkMin.y, half, 0.5f);
    // The middle of the ink depends on which letters rise or descend, so it is only held near 100
    // / 2 = 50.
    EXPECT_NEAR((one->inkMin.y + one->inkMax.y) / 2, 50, 6);
}

TEST_F(TypesetterTest, AlignsEachLineInTheBox) {
    const std::size_t firstLine = 5;  // "Congo"
    struct Case {
        TextAlign align;
        // Picks the point of a line's ink that its alignment pins: the left edge, the middle or
        // the right edge.
        float (*anchor)(Ink);
        float target;
    };
    const Case cases[] = {
        {TextAlign::Left, [](Ink i) { return i.left; }, 0},
        {TextAlign::Center, [](Ink i) { return (i.left + i.right) / 2; }, 300},
        {TextAlign::Right, [](Ink i) { return i.right; }, 600},
    };
    for (const Case& c : cases) {
        TextLayoutRequest r = request(std::string("Congo\n") + kLongName, 20);
        r.align = c.align;
        r.boxWidth = 600;
        const auto layout = typesetter.layout(r);
        ASSERT_EQ(layout->lineCount, 2);
        // The newline makes no glyph, so the five letters of "Congo" are glyphs 0 to 4 and the
        // second line begins at 5.
        const Ink lines[] = {inkOf(*layout, 0, firstLine),
                             inkOf(*layout, firstLine, layout->glyphs.size())};
        for (const Ink& ink : lines) {
            // Glyph ink seldom starts exactly at the pen, hence the 2 pixels of slack.
            EXPECT_NEAR(c.anchor(ink), c.target, 2) << static_cast<int>(c.align);
            EXPECT_GE(ink.left, 0);
            EXPECT_LE(ink.right, 600);
        }
    }
}

TEST_F(TypesetterTest, KernsPairsTheFontKerns) {
    const int a = regular->glyphIndex('A'), v = regular->glyphIndex('V');
    const float kern = regular->kerning(a, v, 100);
    // The pair must close up by at least 3 pixels at this size; otherwise the tolerance of 1 below
    // could not tell kerned text from unkerned.
    ASSERT_LE(kern, -3);
    const auto layout = typesetter.layout(request("AV", 100));
    ASSERT_EQ(layout->glyphs.size(), 2u);
    // Ink starts at the pen plus the glyph's own left offset, so taking that offset away gives
    // back the pen position.
    const float penA = layout->glyphs[0].min.x - static_cast<float>(regular->box(a, 100, 0).x0);
    const float penV = layout->glyphs[1].min.x - static_cast<float>(regular->box(v, 100, 0).x0);
    EXPECT_NEAR(penV - penA, regular->advance(a, 100) + kern, 1);
}

TEST_F(TypesetterTest, ShrinksToTheLargestSizeThatFitsAndStopsAtItsFloor) {
    TextLayoutRequest r = request(kLongName, 40);
    r.boxWidth = 300;
    r.boxHeight = 60;
    r.minPixelSize = 10;
    const auto fitted = typesetter.layout(r);
    EXPECT_TRUE(fitted->fits);
    EXPECT_LT(fitted->pixelSize, 40);
    EXPECT_LE(fitted->inkMax.x, 300);
    TextLayoutRequest larger = r;
    // One pixel more must fail, which proves the fitted size is the largest and not just one that
    // fits. With a floor of 0 the size is not shrunk, so exactly this size is judged.
    larger.pixelSize = fitted->pixelSize + 1;
    larger.minPixelSize = 0;
    EXPECT_FALSE(typesetter.layout(larger)->fits);

    // The name is still too wide at 30, so shrinking stops there and the layout is returned with
    // fits false instead of going on to a smaller size.
    r.minPixelSize = 30;
    const auto floored = typesetter.layout(r);
    EXPECT_EQ(floored->pixelSize, 30);
    EXPECT_FALSE(floored->fits);

    // Wrapped, the lines must fit upright too.
    TextLayoutRequest wrapped = request(std::string(kLongName) + " et Congo-Brazzaville", 40);
    wrapped.wrap = true;
    wrapped.boxWidth = 400;
    wrapped.boxHeight = 70;
    wrapped.minPixelSize = 8;
    const auto tall = typesetter.layout(wrapped);
    EXPECT_TRUE(tall->fits);
    // The height counts whole lines and not only ink: two lines would need a line height of at
    // most 35.
    EXPECT_LE(tall->lineCount * lineSkip(tall->pixelSize), 70);
    EXPECT_GE(tall->inkMin.y, 0);
    EXPECT_LE(tall->inkMax.y, 70);
}

// Nothing undecodable is dropped silently. Each character the font lacks, and each stray byte,
// takes one visible missing glyph with its own place in the line, while spaces add width but no
// glyph.
TEST_F(TypesetterTest, CharactersTheFontLacksShowAsItsMissingGlyph) {
    const struct {
        const char* text;
        std::size_t glyphs;
    } cases[] = {
        {"A\xE4\xB8\xAD!", 3},      // a CJK character
        {"A\xF0\x9F\x98\x80!", 3},  // an emoji
        {"A\xFF!", 3},              // a stray byte
        {"A\xE2\x82!", 4},          // a sequence cut short: two stray bytes
        {"A \xC2\xA0 B", 2},        // spaces, no-break included, draw nothing
    };
    for (const auto& c : cases) {
        const auto layout = typesetter.layout(request(c.text, 20));
        ASSERT_EQ(layout->glyphs.size(), c.glyphs) << c.text;
        // Strictly rising positions show that a missing glyph moves the pen on and does not lie
        // under its neighbour.
        for (std::size_t i = 1; i < c.glyphs; ++i)
            EXPECT_GT(layout->glyphs[i].min.x, layout->glyphs[i - 1].min.x) << c.text;
        for (const PlacedGlyph& g : layout->glyphs) EXPECT_GT(g.atlas.width, 0) << c.text;
    }
}

TEST_F(TypesetterTest, RichTextSetsBoldAndColouredSpans) {
    TextLayoutRequest r = request("Congo", 30);
    const float regularWidth = typesetter.layout(r)->inkMax.x - typesetter.layout(r)->inkMin.x;
    r.rich = true;
    r.text = "<b>Congo</b>";
    const auto bold = typesetter.layout(r);
    EXPECT_GT(bold->inkMax.x - bold->inkMin.x, regularWidth + 2);
    r.rich = false;
    r.bold = true;
    r.text = "Congo";
    // Bold from the request and bold from markup must give the same width, so both use the same
    // face.
    EXPECT_EQ(typesetter.layout(r)->inkMax.x - typesetter.layout(r)->inkMin.x,
              bold->inkMax.x - bold->inkMin.x);

    // Replacing the whole request also clears the bold flag set above, which the comparison with
    // plain text relies on.
    r = request("<color=#FF0000>AV</color>A<color=#00FF0080>V</color>", 60);
    r.rich = true;
    const auto coloured = typesetter.layout(r);
    const auto plain = typesetter.layout(request("AVAV", 60));
    ASSERT_EQ(coloured->glyphs.size(), 4u);
    // Six hex digits mean full opacity, eight add the alpha: 80 is 128 of 255. Text outside the
    // tags keeps the default colour.
    const Color red{1, 0, 0, 1}, white{}, green{0, 1, 0, 128 / 255.0f};
    const Color expected[] = {red, red, white, green};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(coloured->glyphs[i].color, expected[i]) << i;
        // Kerned across spans as within one.
        EXPECT_EQ(coloured->glyphs[i].min, plain->glyphs[i].min) << i;
    }
}

TEST_F(TypesetterTest, MissingFontsAreLoggedOnceAndLeaveTextEmpty) {
    ScratchFolder folder;
    Typesetter empty(folder.path() / "nowhere",
                     [this](std::string_view l) { logged.emplace_back(l); });
    for (int i = 0; i < 2; ++i) {
        // The text differs each time, so the second call cannot be answered with the first layout
        // and has to ask for the font again.
        const auto layout = empty.layout(request("Congo " + std::to_string(i), 20));
        EXPECT_TRUE(layout->glyphs.empty());
        EXPECT_EQ(layout->lineCount, 0);
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("nowhere/NotoSans-Regular.ttf"), std::string::npos) << logged[0];

    // A damaged bold face: the regular one stands in.
    folder.write("NotoSans-Regular.ttf", testing::readFile(kShippedFonts / "NotoSans-Regular.ttf"));
    folder.write("NotoSans-Bold.ttf", "damaged");
    Typesetter noBold(folder.path(), [this](std::string_view l) { logged.emplace_back(l); });
    TextLayoutRequest r = request("Congo", 20);
    const auto plain = noBold.layout(r);
    r.bold = true;
    const auto bold = noBold.layout(r);
    // All five letters appear, and the next check finds them as wide as the regular text, so the
    // fallback draws with the regular face's own widths.
    ASSERT_EQ(bold->glyphs.size(), 5u);
    EXPECT_EQ(bold->inkMax.x, plain->inkMax.x);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("NotoSans-Bold.ttf"), std::string::npos) << logged[1];
}

TEST_F(TypesetterTest, LoadingTheFontsReportsEachMissingOneOnceBeforeAnyText) {
    ScratchFolder folder;
    // Present but no font, while the regular file is absent altogether, so the two failures give
    // different messages.
    folder.write("NotoSans-Bold.ttf", std::string(4096, 'x'));
    Typesetter fonts(folder.path(), [this](std::string_view l) { logged.emplace_back(l); });
    // Loads both faces without any layout, so problems come out up front.
    fonts.loadFonts();
    // Messages name a font by its folder's last component and file name, not by the full path.
    const std::string name = folder.path().filename().string();
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "The font " + name +
                              "/NotoSans-Bold.ttf is not a TrueType font, or a damaged one; bold "
                              "text is drawn in the regular face",
                          "The font " + name +
                              "/NotoSans-Regular.ttf is missing; text in it is not drawn"}));
    TextLayoutRequest bold = request("Congo", 20);
    bold.bold = true;
    // Bold would fall back to the regular face, but that one is missing too, so nothing is drawn.
    EXPECT_TRUE(fonts.layout(bold)->glyphs.empty());
    fonts.loadFonts();
    EXPECT_EQ(logged.size(), 2u) << "each file is reported once";
}

TEST_F(TypesetterTest, KeepsLayoutsUntilUnusedOrTheAtlasStartsOver) {
    const TextLayoutRequest name = request("Congo", 20), other = request("Congo", 21);
    const auto first = typesetter.layout(name);
    // Compares the returned handles, not their contents: the same request gets the very same
    // layout.
    EXPECT_EQ(typesetter.layout(name), first);
    const auto unused = typesetter.layout(other);
    // The layout asked for in each frame stays, while the one at size 21 goes unused for 200
    // frames and is dropped.
    for (int frame = 0; frame < 200; ++frame) {
        EXPECT_EQ(typesetter.layout(name), first);
        typesetter.endFrame();
    }
    EXPECT_NE(typesetter.layout(other), unused);

    // Too small for both texts, the atlas starts over under the second one.
    Typesetter small(kShippedFonts, nullptr, 64, 128);
    const auto before = small.layout(request("Congo", 40));
    const auto big = small.layout(request("ABCDEFGH", 50));
    EXPECT_EQ(before->atlasGeneration, 0u);
    EXPECT_EQ(big->atlasGeneration, 1u);
    EXPECT_EQ(big->glyphs.size(), 8u);
    // The restart happens while this text is being laid out, so glyphs already placed must be
    // placed again in the new atlas.
    EXPECT_TRUE(drawnFromAtlas(*big, small.atlas()));
    // The earlier layout points into generation 0, so the same request has to be laid out afresh.
    const auto after = small.layout(request("Congo", 40));
    EXPECT_NE(after, before);
    EXPECT_EQ(after->atlasGeneration, small.atlas().generation());
    EXPECT_TRUE(drawnFromAtlas(*after, small.atlas()));
    // A text the atlas cannot hold at all keeps what the last start left.
    const auto huge = small.layout(request("ABCDEFGH", 60));
    EXPECT_LT(huge->glyphs.size(), 8u);
    EXPECT_EQ(huge->atlasGeneration, small.atlas().generation());
    EXPECT_TRUE(drawnFromAtlas(*huge, small.atlas()));
}

// Found by the typesetter fuzz target (tests/fuzz/corpus/typesetter/atlas-restart-then-empty):
// a label without glyphs, laid out after the atlas started over, was made again at every ask.
TEST_F(TypesetterTest, LayoutsWithoutGlyphsAreKeptAfterTheAtlasStartsOver) {
    Typesetter small(kShippedFonts, nullptr, 64, 128);
    small.layout(request("Congo", 40));
    ASSERT_EQ(small.layout(request("ABCDEFGH", 50))->atlasGeneration, 1u);
    // Two ways to get no glyphs: no text, and a pixel size of 0.
    for (const TextLayoutRequest& r : {request("", 20), request("Congo", 0)}) {
        const auto empty = small.layout(r);
        EXPECT_TRUE(empty->glyphs.empty());
        // Even without glyphs the layout carries the current generation; with an older one it
        // would count as outdated and be rebuilt at each request.
        EXPECT_EQ(empty->atlasGeneration, small.atlas().generation());
        EXPECT_EQ(small.layout(r), empty);
    }
}

}  // namespace
}  // namespace flagtable
