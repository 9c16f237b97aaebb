/*
 * Fills glyph atlases with made-up bitmaps and checks packing, change reports, growth, starting
 * over and refusals. Adding returns a rectangle, which a lookup by the same key must give back
 * until the atlas starts over and its generation rises. Each bitmap is filled with its glyph
 * number, so reading a rectangle back shows whose pixels it holds.
 */
#include "platform/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace flagtable {
namespace {

// Keys differ in the glyph number alone, so that number has to tell the entries apart.
GlyphKey key(int glyph) {
    return {nullptr, 20, glyph, 0};
}

// A bitmap whose every pixel tells which glyph it belongs to.
std::vector<std::uint8_t> filled(int width, int height, int glyph) {
    // One byte per pixel, so glyph numbers must stay between 1 and 255; 0 would look like unused
    // atlas space.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height),
                                     static_cast<std::uint8_t>(glyph));
}

// Steps through rows by the current atlas width, so it also finds out whether growth moved the
// pixels to the new row length.
bool holds(const GlyphAtlas& atlas, const AtlasRect& r, int glyph) {
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (atlas.pixels()[static_cast<std::size_t>(y * atlas.width() + x)] != glyph)
                return false;
    return true;
}

// Touching edges count as apart: a rectangle at x 0 of width 5 and one at x 5 give 5 < 6.
bool apart(const AtlasRect& a, const AtlasRect& b) {
    return a.x + a.width < b.x + 1 || b.x + b.width < a.x + 1 || a.y + a.height < b.y + 1 ||
           b.y + b.height < a.y + 1;
}

TEST(GlyphAtlas, PacksGlyphsApartAndReportsWhatChanged) {
    GlyphAtlas atlas(128, 128);
    EXPECT_FALSE(atlas.takeDirty());
    std::vector<AtlasRect> rects;
    for (int g = 1; g <= 40; ++g) {
        // Widths run from 5 to 11 and heights from 8 to 12, so neighbours rarely share a size.
        const int w = 5 + g % 7, h = 8 + g % 5;
        const std::uint64_t version = atlas.version();
        const auto rect = atlas.add(key(g), w, h, filled(w, h, g));
        ASSERT_TRUE(rect) << g;
        EXPECT_NE(atlas.version(), version);
        EXPECT_EQ((AtlasRect{rect->x, rect->y, w, h}), *rect);
        EXPECT_LE(rect->x + w, atlas.width());
        EXPECT_LE(rect->y + h, atlas.height());
        rects.push_back(*rect);
    }
    const auto dirty = atlas.takeDirty();
    ASSERT_TRUE(dirty);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const int g = static_cast<int>(i) + 1;
        ASSERT_NE(atlas.find(key(g)), nullptr);
        EXPECT_EQ(*atlas.find(key(g)), rects[i]);
        EXPECT_TRUE(holds(atlas, rects[i], g)) << g;
        for (std::size_t j = 0; j < i; ++j) EXPECT_TRUE(apart(rects[i], rects[j])) << i << " " << j;
        EXPECT_GE(rects[i].x, dirty->x);
        EXPECT_GE(rects[i].y, dirty->y);
        EXPECT_LE(rects[i].x + rects[i].width, dirty->x + dirty->width);
        EXPECT_LE(rects[i].y + rects[i].height, dirty->y + dirty->height);
    }
    // Taking the dirty area clears it.
    EXPECT_FALSE(atlas.takeDirty());
    EXPECT_EQ(atlas.find(key(41)), nullptr);
    EXPECT_EQ(atlas.generation(), 0u);
}

TEST(GlyphAtlas, GrowsKeepingItsGlyphsThenStartsOverWhenFull) {
    GlyphAtlas atlas(32, 64);
    const auto first = atlas.add(key(1), 20, 20, filled(20, 20, 1));
    ASSERT_TRUE(first);
    ASSERT_TRUE(atlas.add(key(2), 20, 20, filled(20, 20, 2)));
    EXPECT_EQ(atlas.width(), 64);
    EXPECT_EQ(atlas.height(), 64);
    EXPECT_EQ(atlas.pixels().size(), 64u * 64u);
    EXPECT_TRUE(holds(atlas, *first, 1));
    // After growth the whole atlas counts as changed, not just the new glyph's rectangle.
    EXPECT_EQ(atlas.takeDirty(), (AtlasRect{0, 0, 64, 64}));

    for (int g = 3; g <= 4; ++g) ASSERT_TRUE(atlas.add(key(g), 20, 20, filled(20, 20, g)));
    ASSERT_EQ(atlas.generation(), 0u);
    const auto fresh = atlas.add(key(5), 30, 30, filled(30, 30, 5));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(atlas.generation(), 1u);
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(atlas.find(key(g)), nullptr) << g;
    EXPECT_TRUE(holds(atlas, *fresh, 5));
    // 4096 pixels less the 900 of the new glyph: starting over also wipes the old pixels.
    EXPECT_EQ(std::count(atlas.pixels().begin(), atlas.pixels().end(), 0), 64 * 64 - 30 * 30);
    EXPECT_EQ(atlas.takeDirty(), (AtlasRect{0, 0, 64, 64}));
}

TEST(GlyphAtlas, RefusesWhatCannotFitEvenAnEmptyAtlas) {
    GlyphAtlas atlas(32, 64);
    ASSERT_TRUE(atlas.add(key(1), 10, 10, filled(10, 10, 1)));
    EXPECT_FALSE(atlas.add(key(2), 64, 10, filled(64, 10, 2)));
    EXPECT_FALSE(atlas.add(key(3), 0, 10, {}));
    EXPECT_FALSE(atlas.add(key(4), 10, 10, filled(10, 9, 4)));  // fewer pixels than promised
    // Refused glyphs must not make the atlas start over, which would throw away glyph 1 for
    // nothing.
    EXPECT_EQ(atlas.generation(), 0u);
    EXPECT_NE(atlas.find(key(1)), nullptr);
}

}  // namespace
}  // namespace flagtable
