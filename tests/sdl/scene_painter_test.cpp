#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sprite_textures.h"
#include "platform/ui.h"
#include "scenes/shapes.h"

namespace flagtable {
namespace {

// A painter on SDL's software renderer over a plain surface: no window.
struct Canvas {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer{nullptr, SDL_DestroyRenderer};
    std::unique_ptr<ScenePainter> painter;

    explicit Canvas(ScreenSize size) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                                     SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        if (renderer) painter = std::make_unique<ScenePainter>(renderer.get());
    }
    std::vector<std::uint32_t> draw(const DrawList& list, Vec2 shake = {}) {
        painter->draw(list, shake);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
        SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             surface->w * 4);
        return pixels;
    }
};

constexpr ScreenSize kScreen{200, 120};

DrawItem item(int object, DrawKind kind, Vec2 at, Vec2 min, Vec2 max, Color colour) {
    static const char places[16] = {};
    DrawItem i;
    i.object = reinterpret_cast<const GameObject*>(&places[object]);
    i.kind = kind;
    i.toScreen = Affine2D::translation(at);
    i.min = min;
    i.max = max;
    i.color = colour;
    i.clip = {0, 0, static_cast<float>(kScreen.width), static_cast<float>(kScreen.height)};
    return i;
}

std::shared_ptr<const Sprite> flag() {
    auto sprite = std::make_shared<Sprite>();
    sprite->file = FLAGTABLE_SOURCE_ASSET_DIR "/Textures/flags/Finland.png";
    sprite->width = 640;
    sprite->height = 480;
    sprite->id = 1;
    return sprite;
}

// A world of a shape and a translucent continent over it, and over both a
// flag at a fixed size, a turned flag, a translucent disc and an opaque tile.
DrawList scene() {
    static const auto land = shapes::disc(30);
    static const auto continent = shapes::frame(40, 30, 8);
    static const auto glow = shapes::disc(12);
    static const auto picture = flag();
    DrawList list;
    list.screen = kScreen;
    list.clear = {0, 0, 0.2f, 1};
    DrawItem shape = item(0, DrawKind::Mesh, {60, 60}, {-30, -30}, {30, 30}, {0.5f, 0.5f, 0.5f, 1});
    shape.mesh = land;
    DrawItem over = item(1, DrawKind::Mesh, {70, 50}, {-28, -23}, {28, 23}, {1, 0.9f, 0.3f, 0.4f});
    over.mesh = continent;
    list.items = {shape, over};
    list.worldItems = 2;
    DrawItem fixed = item(2, DrawKind::Quad, {120, 70}, {0, 0}, {54, 33}, {1, 1, 1, 1});
    fixed.sprite = picture;
    DrawItem turned = item(3, DrawKind::Quad, {150, 20}, {0, 0}, {36, 22}, {1, 1, 1, 0.8f});
    turned.toScreen = turned.toScreen * Affine2D::rotationScale(20, {1, 1});
    turned.sprite = picture;
    DrawItem disc = item(4, DrawKind::Mesh, {30, 100}, {-12, -12}, {12, 12}, {1, 1, 1, 0.6f});
    disc.mesh = glow;
    DrawItem tile = item(5, DrawKind::Quad, {125, 75}, {0, 0}, {12, 9}, {0.2f, 0.2f, 0.3f, 1});
    for (DrawItem* i : {&fixed, &turned, &disc, &tile}) list.items.push_back(*i);
    list.signature = 1;
    list.worldSignature = 1;
    return list;
}

// Over the `screen` part of two pictures of the canvas, from its top-left.
int largestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                      ScreenSize screen = kScreen) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (static_cast<int>(i % kScreen.width) >= screen.width ||
            static_cast<int>(i / kScreen.width) >= screen.height)
            continue;
        for (int shift : {0, 8, 16}) {
            const int d =
                static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff);
            largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

// Drawing only what changed since the last list gives the picture that
// drawing the new list afresh gives.
TEST(ScenePainter, DrawingWhatChangedGivesTheFreshPicture) {
    struct Case {
        const char* what;
        std::function<void(DrawList&)> change;
    };
    const Case cases[] = {
        {"nothing", [](DrawList&) {}},
        {"a moved tile",
         [](DrawList& l) {
             l.items[5].toScreen = Affine2D::translation({20, 10});
         }},
        {"a tile gone", [](DrawList& l) { l.items.erase(l.items.begin() + 5); }},
        {"the flag faded", [](DrawList& l) { l.items[2].color.a = 0.5f; }},
        {"the turned flag turned on",
         [](DrawList& l) {
             l.items[3].toScreen = l.items[3].toScreen * Affine2D::rotationScale(5, {1, 1});
         }},
        {"the glow moved", [](DrawList& l) { l.items[4].toScreen.tx += 40.5f; }},
        {"the continent faded",
         [](DrawList& l) {
             l.items[1].color.a = 0.7f;
             l.worldSignature = l.signature = 2;
         }},
        {"the world moved",
         [](DrawList& l) {
             for (std::size_t i = 0; i < l.worldItems; ++i) l.items[i].toScreen.ty -= 7.25f;
             l.worldSignature = l.signature = 3;
         }},
        {"a new background",
         [](DrawList& l) {
             l.clear = {0.3f, 0, 0, 1};
         }},
        {"a smaller screen",
         [](DrawList& l) {
             l.screen = {150, 100};
         }},
    };
    for (const Case& c : cases) {
        Canvas incremental(kScreen);
        if (!incremental.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
        const DrawList before = scene();
        DrawList after = scene();
        c.change(after);
        // Drawn twice first: the flag's copy at its size is made on the second.
        incremental.draw(before);
        const auto first = incremental.draw(before);
        const auto changed = incremental.draw(after);
        Canvas fresh(kScreen);
        EXPECT_LE(largestDifference(changed, fresh.draw(after), after.screen), 2) << c.what;
        if (std::string(c.what) == "nothing") continue;
        EXPECT_GT(largestDifference(changed, first), 20) << c.what << ": nothing was drawn";
    }
}

// Textures made ahead, in a frame that drew nothing, give the picture drawn
// afresh, and hold the world from then on.
TEST(ScenePainter, TexturesMadeAheadGiveTheFreshPicture) {
    Canvas ahead(kScreen);
    if (!ahead.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    ahead.painter->makeTargetsFor(kScreen);
    const DrawList list = scene();
    EXPECT_EQ(largestDifference(ahead.draw(list), Canvas(kScreen).draw(list)), 0);
    ahead.draw(list);
    EXPECT_TRUE(ahead.painter->worldFromCache());
}

// Preparing a list draws nothing, and leaves the shapes' runs found for the
// draw that follows, which gives the fresh picture.
TEST(ScenePainter, APreparedListIsDrawnNextWithItsShapesFoundAlready) {
    Canvas canvas(kScreen);
    if (!canvas.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    SDL_FillRect(canvas.surface.get(), nullptr, 0xff102030);
    const DrawList list = scene();
    canvas.painter->prepare(list, {});
    const auto* pixels = static_cast<const std::uint32_t*>(canvas.surface->pixels);
    EXPECT_EQ(std::count(pixels, pixels + kScreen.width * kScreen.height, 0xff102030),
              kScreen.width * kScreen.height);
    const std::size_t found = canvas.painter->shapesHeld();
    EXPECT_GE(found, 2u) << "the land and the disc";
    const auto drawn = canvas.draw(list);
    EXPECT_EQ(canvas.painter->shapesHeld(), found);
    Canvas fresh(kScreen);
    EXPECT_EQ(largestDifference(drawn, fresh.draw(list)), 0);
}

// A world that changes everywhere, frame after frame or once (a jump of the
// camera), is drawn straight on the screen; once it stands still again it is
// held again, and every picture on the way is the fresh one.
TEST(ScenePainter, AWorldChangingEverywhereAndThenStillGivesTheFreshPictures) {
    Canvas incremental(kScreen);
    if (!incremental.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    const auto world = [](float shade, std::uint64_t signature) {
        DrawList l = scene();
        l.clear = {shade, 0, 0.2f, 1};
        l.worldSignature = l.signature = signature;
        return l;
    };
    const auto tileMoved = [&world](float shade, std::uint64_t signature) {
        DrawList l = world(shade, signature);
        l.items[5].toScreen = Affine2D::translation({20, 10});
        l.signature = signature + 100;
        return l;
    };
    struct Step {
        DrawList list;
        bool worldFromCache;
    };
    const Step steps[] = {{world(0, 1), false},       {world(0.2f, 2), false},
                          {world(0.3f, 3), false},    {world(0.4f, 4), false},
                          {tileMoved(0.4f, 4), true}, {tileMoved(0.4f, 4), true},
                          {world(0.7f, 5), false},    {tileMoved(0.7f, 5), true}};
    std::vector<std::uint32_t> last;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto drawn = incremental.draw(steps[i].list);
        Canvas fresh(kScreen);
        EXPECT_LE(largestDifference(drawn, fresh.draw(steps[i].list)), 2) << "step " << i;
        EXPECT_EQ(incremental.painter->worldFromCache(), steps[i].worldFromCache) << "step " << i;
        if (i > 0 && i != 5) {
            EXPECT_GT(largestDifference(drawn, last), 20) << "step " << i << ": nothing was drawn";
        }
        last = drawn;
    }
}

// Shaken, the world's picture moves by whole pixels (cut towards zero) and
// the strips it leaves bare take the clear colour, frame after frame.
TEST(ScenePainter, AShakenWorldIsItsPictureMovedWithTheClearColourBeside) {
    DrawList world = scene();
    world.items.resize(world.worldItems);
    const std::uint32_t clear = 0xff000033;
    struct Shake {
        Vec2 offset;
        int right, down;  // the picture's move in whole pixels
    };
    for (const Shake& shake : {Shake{{3.6f, -2.2f}, 3, 2}, Shake{{-2.7f, 1.5f}, -2, -1}}) {
        Canvas still(kScreen), shaken(kScreen);
        if (!still.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
        const auto picture = still.draw(world);
        for (int frame = 0; frame < 2; ++frame) {
            const auto moved = shaken.draw(world, shake.offset);
            int wrong = 0;
            for (int y = 0; y < kScreen.height; ++y) {
                for (int x = 0; x < kScreen.width; ++x) {
                    const int fromX = x - shake.right, fromY = y - shake.down;
                    const bool bare =
                        fromX < 0 || fromY < 0 || fromX >= kScreen.width || fromY >= kScreen.height;
                    const std::uint32_t expected =
                        bare ? clear
                             : picture[static_cast<std::size_t>(fromY) * kScreen.width + fromX];
                    wrong += moved[static_cast<std::size_t>(y) * kScreen.width + x] != expected;
                }
            }
            EXPECT_EQ(wrong, 0) << "shake " << shake.offset.x << ", frame " << frame;
        }
    }
}

// A part of the world that changes in frame after frame (a continent fading)
// is drawn straight on the screen from its second frame on; once the world
// stands still its picture is mended there, and every picture on the way is
// the fresh one.
TEST(ScenePainter, AContinentFadingFrameAfterFrameAndThenStillGivesTheFreshPictures) {
    Canvas incremental(kScreen);
    if (!incremental.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    const auto faded = [](float alpha, std::uint64_t signature) {
        DrawList l = scene();
        l.items[1].color.a = alpha;
        l.worldSignature = l.signature = signature;
        return l;
    };
    // Onto the continent: the world is copied from its picture around it.
    DrawList tileMoved = faded(0.1f, 4);
    tileMoved.items[5].toScreen = Affine2D::translation({43, 40});
    tileMoved.signature = 5;
    struct Step {
        DrawList list;
        bool worldFromCache;
    };
    const Step steps[] = {{faded(0.4f, 1), false}, {faded(0.3f, 2), false}, {faded(0.2f, 3), false},
                          {faded(0.1f, 4), false}, {faded(0.1f, 4), true},  {tileMoved, true}};
    std::vector<std::uint32_t> last;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto drawn = incremental.draw(steps[i].list);
        Canvas fresh(kScreen);
        EXPECT_EQ(largestDifference(drawn, fresh.draw(steps[i].list)), 0) << "step " << i;
        EXPECT_EQ(incremental.painter->worldFromCache(), steps[i].worldFromCache) << "step " << i;
        if (i > 0 && i < 4) {
            EXPECT_GT(largestDifference(drawn, last), 5) << "step " << i << ": nothing was drawn";
        }
        last = drawn;
    }
}

// A flag at fractional pixels under a grid of opaque tiles like the globe's
// (each a unit larger than its cell), or with `gap` pixels left between them.
DrawList flagUnderTiles(float gap, int leaveOut = -1) {
    static const auto picture = flag();
    DrawList list;
    list.screen = kScreen;
    list.clear = {0, 0, 0.2f, 1};
    const Vec2 at{30.3f, 20.6f}, size{90.4f, 67.8f};
    DrawItem shown = item(0, DrawKind::Quad, at, {0, 0}, size, {1, 1, 1, 1});
    shown.sprite = picture;
    list.items.push_back(shown);
    constexpr int kGrid = 3;
    const Vec2 cell{size.x / kGrid, size.y / kGrid};
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            if (row * kGrid + column == leaveOut) continue;
            const Vec2 corner{at.x + cell.x * column, at.y + cell.y * row};
            const Vec2 grown = gap > 0 ? Vec2{-gap, -gap} : Vec2{0.5f, 0.5f};
            list.items.push_back(item(1, DrawKind::Quad, corner, {-grown.x, -grown.y},
                                      {cell.x + grown.x, cell.y + grown.y},
                                      {0.2f, 0.22f, 0.3f + 0.05f * column, 1}));
        }
    }
    list.signature =
        static_cast<std::uint64_t>(gap * 10) + 7 + static_cast<std::uint64_t>(leaveOut);
    return list;
}

// A picture that opaque tiles hide wholly is left out until one goes (it is
// read ahead meanwhile), and every picture is the one drawn with it read.
TEST(ScenePainter, APictureHiddenUnderTilesShowsAsReadWhenATileGoes) {
    const auto withPictureRead = [](const DrawList& list) {
        Canvas reference(kScreen);
        DrawList alone = list;
        alone.items.resize(1);
        alone.signature = 1;
        reference.draw(alone);
        return reference.draw(list);
    };
    Canvas canvas(kScreen);
    if (!canvas.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    const DrawList covered = flagUnderTiles(0);
    DrawList tilesOnly = covered;
    tilesOnly.items.erase(tilesOnly.items.begin());
    EXPECT_EQ(largestDifference(canvas.draw(covered), Canvas(kScreen).draw(tilesOnly)), 0);
    EXPECT_EQ(largestDifference(canvas.draw(covered), withPictureRead(covered)), 0);
    const DrawList opened = flagUnderTiles(0, 4);
    const auto drawn = canvas.draw(opened);
    EXPECT_EQ(largestDifference(drawn, withPictureRead(opened)), 0);
    EXPECT_GT(largestDifference(drawn, canvas.draw(covered)), 20) << "the flag never showed";

    // A column of pixels between the tiles shows the flag at once.
    Canvas gapped(kScreen);
    const DrawList seams = flagUnderTiles(1);
    DrawList seamsTilesOnly = seams;
    seamsTilesOnly.items.erase(seamsTilesOnly.items.begin());
    const auto seen = gapped.draw(seams);
    EXPECT_EQ(largestDifference(seen, withPictureRead(seams)), 0);
    EXPECT_GT(largestDifference(seen, Canvas(kScreen).draw(seamsTilesOnly)), 20);
}

// Two opaque tiles meeting edge to edge at a fraction of a pixel leave no row
// of what is under them between them.
TEST(ScenePainter, OpaqueTilesMeetingEdgeToEdgeLeaveNoSeam) {
    Canvas canvas(kScreen);
    if (!canvas.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    DrawList list;
    list.screen = kScreen;
    list.clear = {0, 0, 0, 1};
    list.items.push_back(item(0, DrawKind::Quad, {10, 20}, {0, 0}, {60, 50}, {1, 1, 1, 1}));
    // From the top: 68.5 to 79.1, and 79.1 to 89.7.
    for (const float bottom : {40.9f, 30.3f})
        list.items.push_back(
            item(1, DrawKind::Quad, {20, bottom}, {0, 0}, {40, 10.6f}, {0.2f, 0.2f, 0.3f, 1}));
    list.signature = 1;
    const auto pixels = canvas.draw(list);
    for (int y = 69; y < 89; ++y) {
        EXPECT_NE(pixels[static_cast<std::size_t>(y) * kScreen.width + 30] & 0xffffffu, 0xffffffu)
            << "row " << y;
    }
}

// What stays on the screen stays made while frame after frame only something
// else changes, so that the next frame drawing it all (a shake) makes nothing
// again and is the fresh picture.
TEST(ScenePainter, WhatStaysOnTheScreenStaysMadeWhileOnlySomethingElseChanges) {
    Canvas canvas(kScreen);
    if (!canvas.painter) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    DrawList list = scene();
    list.items.push_back(item(6, DrawKind::Quad, {2, 2}, {0, 0}, {8, 8}, {0, 0, 0, 1}));
    canvas.draw(list);
    const std::size_t textures = canvas.painter->texturesHeld();
    const std::size_t shapes = canvas.painter->shapesHeld();
    ASSERT_GT(textures, 0u);
    ASSERT_GT(shapes, 0u);
    // Ten minutes of a clock ticking once a second.
    for (int second = 1; second <= 600; ++second) {
        list.items.back().color.r = static_cast<float>(second % 2);
        ++list.signature;
        canvas.draw(list);
    }
    EXPECT_EQ(canvas.painter->texturesHeld(), textures);
    EXPECT_EQ(canvas.painter->shapesHeld(), shapes);
    EXPECT_EQ(largestDifference(canvas.draw(list, {3, -2}), Canvas(kScreen).draw(list, {3, -2})),
              0);
}

// A picture read ahead is the one read when asked for; one that cannot be
// read is not read again.
TEST(SpriteTextures, APictureReadAheadIsThePictureAskedForLater) {
    Canvas canvas(kScreen);
    if (!canvas.renderer) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    SpriteTextures ahead(canvas.renderer.get(), true), now(canvas.renderer.get(), true);
    const auto picture = flag();
    Sprite missing = *picture;
    missing.file = FLAGTABLE_SOURCE_ASSET_DIR "/Textures/flags/No Such Land.png";
    missing.id = 2;
    ahead.readAhead(*picture);
    ahead.readAhead(missing);
    EXPECT_TRUE(ahead.known(*picture));
    ahead.endFrame();
    const SpriteTextures::Picture* read = ahead.picture(*picture, 640, 480);
    const SpriteTextures::Picture* direct = now.picture(*picture, 640, 480);
    ASSERT_TRUE(read && direct);
    EXPECT_EQ(read->width, 640);
    EXPECT_EQ(read->height, 480);
    EXPECT_EQ(read->opaque, direct->opaque);
    EXPECT_EQ(ahead.picture(missing, 10, 10), nullptr);
    EXPECT_TRUE(ahead.known(missing)) << "not tried again";
}

}  // namespace
}  // namespace flagtable

#endif
