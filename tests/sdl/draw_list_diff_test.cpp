/*
 * Tests the steps from two lists of draw items to the screen pixels that must be drawn again.
 * addChanges compares the last list with the new one and adds what differs to a DirtyRegion, which
 * merges it into a few rectangles; looksSame judges a single pair of items, and coveredBy tells
 * whether rectangles leave a pixel bare. Items are placed with y upwards from the bottom, pixel
 * rectangles with y downwards from the top, so expected values are turned over: top = 180 - y -
 * height.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl/dirty_region.h"
#include "platform/sdl/draw_list_diff.h"

namespace flagtable {
namespace {

constexpr ScreenSize kScreen{320, 180};

// Stand-ins for the objects items come from; only their addresses count.
const GameObject* source(int n) {
    // Static, so that two calls with the same number give the same address and items from two
    // scenes pair up. n goes from 0 to 7.
    static const char places[8] = {};
    return reinterpret_cast<const GameObject*>(&places[n]);
}

// A coloured quad of `size` pixels with its bottom-left corner at `at`.
DrawItem quad(int object, Vec2 at, Vec2 size, Color colour = {1, 1, 1, 1}) {
    DrawItem item;
    item.object = source(object);
    item.toScreen = Affine2D::translation(at);
    item.max = size;
    item.color = colour;
    item.clip = {0, 0, static_cast<float>(kScreen.width), static_cast<float>(kScreen.height)};
    return item;
}

std::vector<DrawItem> scene() {
    return {quad(0, {10, 10}, {20, 20}), quad(1, {200, 100}, {30, 10}),
            quad(2, {100, 150}, {10, 10})};
}

// r must lie wholly in one rectangle; two that cover it only together do not count.
bool covers(const DirtyRegion& region, const PixelRect& r) {
    for (const PixelRect& d : region.rects()) {
        if (d.x <= r.x && d.y <= r.y && d.x + d.w >= r.x + r.w && d.y + d.h >= r.y + r.h)
            return true;
    }
    return false;
}
bool touches(const DirtyRegion& region, const PixelRect& r) {
    for (const PixelRect& d : region.rects()) {
        if (overlaps(d, r)) return true;
    }
    return false;
}

// Pixels from the top-left of the quads above.
constexpr PixelRect kFirst{10, 150, 20, 20};
// The second quad stands at y = 100 and is 10 high: 180 - 100 - 10 = 70.
constexpr PixelRect kSecond{200, 70, 30, 10};
constexpr PixelRect kThird{100, 20, 10, 10};

TEST(DrawListDiff, OnlyWhatChangedIsMarkedWhereItWasAndWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(std::vector<DrawItem>&)> change;
        // An empty list here means that the region must stay empty.
        std::vector<PixelRect> marked;
        std::vector<PixelRect> untouched;
    };
    const Case cases[] = {
        {"nothing changed", [](auto&) {}, {}, {kFirst, kSecond, kThird}},
        {"moved",
         [](auto& items) {
             items[1].toScreen = Affine2D::translation({240, 40});
         },
         {kSecond, {240, 130, 30, 10}},
         {kFirst, kThird}},
        {"recoloured", [](auto& items) { items[0].color.a = 0.5f; }, {kFirst}, {kSecond, kThird}},
        {"gone", [](auto& items) { items.erase(items.begin() + 1); }, {kSecond}, {kFirst, kThird}},
        {"new in the middle",
         [](auto& items) {
             // The item after the new one moves up a place, yet must not be marked, so items
             // cannot be paired by index alone. The new quad's top is 180 - 10 - 5 = 165.
             items.insert(items.begin() + 1, quad(5, {150, 10}, {5, 5}));
         },
         {{150, 165, 5, 5}},
         {kFirst, kSecond, kThird}},
        {"turned",
         [](auto& items) {
             items[2].toScreen = items[2].toScreen * Affine2D::rotationScale(30, {1, 1});
         },
         {kThird},
         {kFirst, kSecond}},
        {"another picture",
         [](auto& items) { items[0].kind = DrawKind::Particles; },
         {kFirst},
         {kSecond, kThird}},
    };
    for (const Case& c : cases) {
        const std::vector<DrawItem> last = scene();
        std::vector<DrawItem> now = scene();
        c.change(now);
        DirtyRegion region(kScreen);
        addChanges(last, now, region);
        EXPECT_EQ(region.empty(), c.marked.empty()) << c.what;
        for (const PixelRect& r : c.marked) EXPECT_TRUE(covers(region, r)) << c.what;
        for (const PixelRect& r : c.untouched) EXPECT_FALSE(touches(region, r)) << c.what;
    }
}

TEST(DrawListDiff, ItemsAreTheSameOnlyWithEveryValueTheSame) {
    const DrawItem a = quad(0, {10, 10}, {20, 20});
    EXPECT_TRUE(looksSame(a, a));
    // Each change goes onto a fresh copy and alters one value, so a value left out of the
    // comparison shows up by itself.
    const std::function<void(DrawItem&)> changes[] = {
        [](DrawItem& i) { i.object = source(3); },
        [](DrawItem& i) { i.toScreen.tx += 0.25f; },
        [](DrawItem& i) { i.min.x = 1; },
        [](DrawItem& i) { i.max.y = 19; },
        [](DrawItem& i) { i.color.g = 0.5f; },
        [](DrawItem& i) { i.clip.w = 100; },
        [](DrawItem& i) { i.sprite = std::make_shared<Sprite>(); },
    };
    for (const auto& change : changes) {
        DrawItem b = a;
        change(b);
        EXPECT_FALSE(looksSame(a, b));
    }
}

TEST(DirtyRegion, RectanglesAreWholePixelsFromTheTopInsideTheScreen) {
    DirtyRegion region(kScreen);
    // In x, 10.5 to 15.5 rounds out to 10 to 16 and grows to 9 to 17. In y, 20.25 to 25.25 becomes
    // 19 to 27, whose top is 180 - 27 = 153.
    region.add({10.5f, 20.25f, 5, 5});
    ASSERT_EQ(region.rects().size(), 1u);
    // Rounded out, a pixel more each side, counted from the top.
    EXPECT_EQ(region.rects()[0], (PixelRect{9, 153, 8, 8}));
    region.add({-50, -50, 60, 60});  // partly off the screen: cut at its edge
    EXPECT_TRUE(covers(region, {0, 169, 10, 11}));
    for (const PixelRect& r : region.rects()) {
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.y + r.h, kScreen.height);
    }
    DirtyRegion off(kScreen);
    off.add({400, 10, 20, 20});
    // A NaN has no pixel value, and turning one into an int is undefined in C++, so it must be
    // dropped before that.
    off.add({10, 10, NAN, 5});
    EXPECT_TRUE(off.empty());
}

TEST(DirtyRegion, OverlapsMergeFarApartStaysApartManyBecomeFew) {
    DirtyRegion region(kScreen);
    region.add({10, 10, 10, 10});
    region.add({15, 15, 10, 10});
    EXPECT_EQ(region.rects().size(), 1u) << "overlapping";
    region.add({200, 150, 10, 10});
    EXPECT_EQ(region.rects().size(), 2u) << "far apart";
    // Unmerged, these would bring the region to 14 rectangles. Merging down to 6 may take in more
    // area but must not lose any; each small one has its top at 180 - 84 = 96.
    for (int i = 0; i < 12; ++i) region.add({20.0f * i, 80, 4, 4});
    EXPECT_LE(region.rects().size(), 6u);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(covers(region, {20 * i, 96, 4, 4})) << i;
    EXPECT_FALSE(region.all());
    region.add({0, 0, 200, 150});  // past half the screen: one pass over all of it
    EXPECT_TRUE(region.all());
}

// A grid of tiles, each `size` and `step` apart, from (x, y).
std::vector<PixelRect> grid(int x, int y, int size, int step, int count) {
    // count is per side. With step above size a gap stays between tiles; below it they overlap.
    std::vector<PixelRect> tiles;
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < count; ++column)
            tiles.push_back({x + column * step, y + row * step, size, size});
    return tiles;
}

TEST(PixelRects, CoveredOnlyWhenEveryPixelIsUnderOne) {
    const PixelRect picture{10, 20, 30, 30};
    struct Case {
        const char* what;
        std::vector<PixelRect> cover;
        bool covered;
    };
    std::vector<PixelRect> holed = grid(10, 20, 10, 10, 3);
    // Tiles lie row by row, so index 4 is row 1, column 1, the middle one.
    holed.erase(holed.begin() + 4);
    // Columns run 5 to 18, 16 to 29 and 27 to 40, which covers the picture's 10 to 40; the rows do
    // the same for its 20 to 50.
    std::vector<PixelRect> spilling = grid(5, 15, 13, 11, 3);
    spilling.push_back({0, 0, 100, 3});  // far from it
    const Case cases[] = {
        {"tiles edge to edge", grid(10, 20, 10, 10, 3), true},
        {"tiles overlapping and spilling past its edges", spilling, true},
        {"a column of pixels between the tiles", grid(10, 20, 10, 11, 3), false},
        {"the middle tile gone", holed, false},
        {"one rectangle over all of it", {{0, 0, 100, 100}}, true},
        {"one rectangle a pixel short", {{10, 20, 30, 29}}, false},
        {"two halves, one over the other", {{10, 20, 30, 16}, {10, 35, 30, 15}}, true},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(coveredBy(picture, c.cover), c.covered) << c.what;
    EXPECT_TRUE(coveredBy({5, 5, 0, 0}, {})) << "an empty rectangle";
}

}  // namespace
}  // namespace flagtable

#endif
