/*
 * Checks size-dependent measurements and rasterizing on the shipped regular face, then the refusal
 * of missing or broken files. Loading yields either a face or an error text, and the tests look at
 * both.
 */
#include "platform/font_face.h"

#include <gtest/gtest.h>

#include "text/scratch_folder.h"

namespace flagtable {
namespace {

using testing::kShippedFonts;
using testing::readFile;
using testing::ScratchFolder;

TEST(FontFace, SizesAreEmSizes) {
    const LoadedFont loaded = FontFace::load(kShippedFonts / "NotoSans-Regular.ttf");
    ASSERT_TRUE(loaded.face) << loaded.error;
    const FontFace& face = *loaded.face;
    const FontMetrics m = face.metrics(20);
    // Scaled by pixel height, ascent to descent would span exactly 20 pixels.
    EXPECT_GT(m.ascent - m.descent, 24);
    EXPECT_FLOAT_EQ(m.lineSkip, m.ascent - m.descent + m.lineGap);
    EXPECT_FLOAT_EQ(face.metrics(40).ascent, 2 * m.ascent);
    const int a = face.glyphIndex('A');
    EXPECT_NE(a, 0);
    EXPECT_FLOAT_EQ(face.advance(a, 40), 2 * face.advance(a, 20));
    // Index 0 stands for a character the font lacks, here a CJK one.
    EXPECT_EQ(face.glyphIndex(U'\u4E2D'), 0);
    EXPECT_TRUE(face.isBlank(face.glyphIndex(' ')));

    const GlyphBitmap bitmap = face.rasterize(a, 20, 0.5f);
    // Measuring and rasterizing with the same arguments must agree, so that space reserved from
    // the box fits the pixels.
    EXPECT_EQ(bitmap.box, face.box(a, 20, 0.5f));
    EXPECT_EQ(bitmap.coverage.size(), std::size_t(bitmap.box.width() * bitmap.box.height()));
    EXPECT_LT(bitmap.box.y0, 0);  // above the baseline
    EXPECT_EQ(*std::max_element(bitmap.coverage.begin(), bitmap.coverage.end()), 255);
}

TEST(FontFace, RefusesMissingAndDamagedFilesWithAReason) {
    ScratchFolder folder;
    const std::string font = readFile(kShippedFonts / "NotoSans-Regular.ttf");
    // readFile gives an empty string when it cannot open the file, and the scrambling below writes
    // up to index 399.
    ASSERT_GT(font.size(), 100000u);
    std::string scrambled = font;
    // Starts after the 12 header bytes, so the file still begins like a font and only what follows
    // is nonsense.
    for (std::size_t i = 12; i < 400; ++i) scrambled[i] = static_cast<char>(i * 7);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "Not a font at all, just some words in a file."},
        {"header only", font.substr(0, 12)},
        {"cut short", font.substr(0, font.size() / 2)},
        {"scrambled directory", scrambled},
    };
    for (const auto& [name, bytes] : cases) {
        // Every case overwrites the same file, so nothing of the previous one remains.
        const LoadedFont loaded = FontFace::load(folder.write("font.ttf", bytes));
        EXPECT_FALSE(loaded.face) << name;
        EXPECT_FALSE(loaded.error.empty()) << name;
    }
    const LoadedFont missing = FontFace::load(folder.path() / "missing.ttf");
    EXPECT_FALSE(missing.face);
    EXPECT_FALSE(missing.error.empty());
}

}  // namespace
}  // namespace flagtable
