/*
 * Drives the SDL backend through small scenes and checks what it shows, by pixel colour or by its
 * own counters of drawn frames, uploads and held textures. A test first builds its scene with
 * START_OR_SKIP, which gives it a runtime and a backend, then steps fixed 60 fps frames. For
 * pixels it calls capture(), and at() then reads that stored picture from the bottom-left, so a
 * later change is not seen until the next capture. The pixel positions follow from the sizes and
 * offsets in buildScene; altering a shape there means working out the expected points again.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/camera.h"
#include "platform/particle_effect.h"
#include "platform/ui.h"
#include "sdl/sdl_test_support.h"

namespace flagtable {
namespace {

using testing::SdlScene;

// As bytes this is (0, 0, 51), since 0.2 * 255 = 51. The expected colours below, and 0x000033 in
// the movie test, depend on it.
constexpr Color kBackground{0, 0, 0.2f, 1};

// Places the image by its centre, as an offset from the middle of the parent: {60, 40} on the
// 320x180 canvas lands at pixel (160 + 60, 90 + 40) = (220, 130). The object is returned so that
// callers can chain a component, a rotation or a state onto it.
GameObject& addImage(GameObject& parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition({at.x, at.y, 0});
    o.setSizeDelta(size);
    o.addComponent<Image>().color = color;
    return o;
}

// 320x180 pixels: the camera shows one world unit per pixel and the canvas
// lays out one unit per pixel, both centred on the screen.
void buildScene(Scene& s, int* clicks) {
    GameObject& camera = s.createRoot("Main Camera");
    camera.setTag(std::string(kMainCameraTag));
    camera.setLocalPosition({0, 0, -10});
    // The orthographic size is half the visible height, so 90 covers the 180 pixel rows at one
    // unit each.
    auto& cam = camera.addComponent<Camera>();
    cam.orthographicSize = 90;
    cam.background = kBackground;

    // The triangle's centre is at pixel (30, 90) and its corners at (10, 70), (50, 70) and (10,
    // 110). Its slanted edge is the line x + y = 120: (20, 80) lies inside it and (40, 100)
    // outside.
    GameObject& land = s.createRoot("land");
    land.setLocalPosition({-130, 0, 0});
    auto& shape = land.addComponent<Image>();
    shape.color = {1, 0, 0, 1};
    auto mesh = std::make_shared<Mesh2D>();
    mesh->vertices = {{-20, -20}, {20, -20}, {-20, 20}};
    mesh->indices = {0, 1, 2};
    shape.mesh = mesh;

    // The canvas has to stay the third root made, because later tests reach it as roots()[2] while
    // the scene is still being built.
    GameObject& canvas = s.createRoot("Canvas");
    // Equal to the window size, which gives a canvas scale of one. Another window size would move
    // the expected pixels of the interface.
    canvas.addComponent<Canvas>().referenceResolution = {320, 180};
    s.createRoot("EventSystem").addComponent<EventSystem>();
    addImage(canvas, "green", {60, 40}, {40, 20}, {0, 1, 0, 1}).addComponent<Button>().onClick =
        [clicks] { ++*clicks; };
    // The alpha sits on the group, not on the image, so the white child shows the inherited value.
    // Half white over the background gives (127.5, 127.5, 153), expected as (128, 128, 153).
    GameObject& group = canvas.createChild("group");
    group.setLocalPosition({-40, -50, 0});
    group.setSizeDelta({30, 30});
    group.addComponent<UIGroup>().alpha = 0.5f;
    addImage(group, "white", {0, 0}, {30, 30}, {1, 1, 1, 1});
    // Centred on pixel (280, 50). Turned by 90 degrees it covers x 275 to 285 and y 10 to 90;
    // unturned it would cover x 240 to 320 and y 45 to 55. The points (280, 80) and (310, 50) tell
    // the two apart.
    addImage(canvas, "bar", {120, -40}, {80, 10}, {1, 1, 0, 1}).setLocalRotationZ(90);
    // This image and the next are red on empty background, at (160, 150) and (160, 20), so drawing
    // either by mistake shows up at once. One is switched off as an object, the other as a
    // component.
    addImage(canvas, "hidden", {0, 60}, {20, 20}, {1, 0, 0, 1}).setActive(false);
    addImage(canvas, "disabled", {0, -70}, {20, 20}, {1, 0, 0, 1})
        .getComponent<Image>()
        ->setEnabled(false);
}

// GoogleTest makes a new fixture for each test, so neither the scene nor the click count carries
// over.
struct SdlRender : ::testing::Test {
    SdlScene scene;
    int clicks = 0;
};

TEST_F(SdlRender, DrawsWorldMeshesAndUiWhereTheLayoutPutsThem) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    GameObject* canvas = scene.runtime->find("Canvas");
    // Added after the start because the sprite comes from the runtime's resources, which exist
    // only then. The flag covers x 8 to 72 and y 106 to 154.
    auto& flag = addImage(*canvas, "flag", {-120, 40}, {64, 48}, {1, 1, 1, 1});
    flag.getComponent<Image>()->sprite =
        scene.runtime->resources().loadSprite("Textures/flags/Finland");
    // An image without a sprite is filled with its plain colour, here white, which would satisfy
    // the white field check without any flag.
    ASSERT_NE(flag.getComponent<Image>()->sprite, nullptr);
    scene.frames(1);
    scene.capture();
    ASSERT_FALSE(scene.pixels.empty());

    struct Case {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // Points count from the bottom-left. Several come in pairs, one where a shape must show and
    // one just past it: the green image ends at x 240, so 220 is green and 245 is background.
    const Case cases[] = {
        {"background", 5, 5, 0, 0, 51},
        {"mesh triangle inside", 20, 80, 255, 0, 0},
        {"mesh triangle, beyond its slanted edge", 40, 100, 0, 0, 51},
        {"image", 220, 130, 0, 255, 0},
        {"image edge not overdrawn", 245, 130, 0, 0, 51},
        {"group alpha halves the white", 120, 40, 128, 128, 153},
        {"rotated bar, along its turned length", 280, 80, 255, 255, 0},
        {"rotated bar, where it would lie unturned", 310, 50, 0, 0, 51},
        {"inactive object", 160, 150, 0, 0, 51},
        {"disabled image", 160, 20, 0, 0, 51},
        {"flag sprite: white field", 68, 150, 255, 255, 255},
    };
    // The tolerance of 3 leaves room for rounding in the blending, such as 127.5 becoming 127 or
    // 128.
    for (const Case& c : cases) {
        const auto p = scene.at(c.x, c.y);
        EXPECT_NEAR(p.r, c.r, 3) << c.what;
        EXPECT_NEAR(p.g, c.g, 3) << c.what;
        EXPECT_NEAR(p.b, c.b, 3) << c.what;
    }
    // The cross of the flag runs across its middle row: blue.
    const auto cross = scene.at(68, 130);
    // Bounds instead of an exact blue: red below 80 rules out the white field, and blue above 100
    // rules out the background's 51.
    EXPECT_LT(cross.r, 80);
    EXPECT_GT(cross.b, 100);
}

// The expected positions come from the runtime's own matrices, so the test fails when the backend
// draws somewhere other than where the layout says.
TEST_F(SdlRender, NestedLayoutLandsWhereTheRuntimeLaysItOut) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    // A turned, scaled panel with an off-centre pivot; inside it a stretched
    // child and a corner-anchored one.
    GameObject* canvas = scene.runtime->find("Canvas");
    canvas->findChild("bar")->setActive(false);
    // The panel carries no Image, so only its descendants draw. Its uneven scale makes 120x60
    // cover 144x48 pixels, and a backend that mixed up the order of scale and rotation would miss
    // the points below.
    GameObject& panel = canvas->createChild("panel");
    panel.setSizeDelta({120, 60});
    panel.setPivot({0, 1});
    panel.setLocalPosition({-50, 60, 0});
    panel.setLocalRotationZ(-30);
    panel.setLocalScale({1.2f, 0.8f});
    // With the anchors spread over the whole parent, the size is a difference from the parent's:
    // 120 - 20 by 60 - 20 gives 100x40. Its local edges are therefore at 50 and 20 either side of
    // the centre, and the points at 45 and 15 lie 5 units inside. The lower right point stops at x
    // 30 because the corner child covers that corner.
    GameObject& fill = addImage(panel, "fill", {0, 0}, {-20, -20}, {1, 0, 1, 1});
    fill.setAnchors({0, 0}, {1, 1});
    GameObject& corner = addImage(fill, "corner", {-6, 6}, {12, 12}, {0, 1, 1, 1});
    corner.setAnchors({1, 0}, {1, 0});
    scene.frames(1);
    scene.capture();
    const Affine2D toScreen = canvas->getComponent<Canvas>()->toScreen(scene.backend->screenSize());
    // Takes a point from the object's own space to the canvas root and on to the screen, then cuts
    // the fraction off to get the pixel that holds it. The cut rounds towards zero, which is right
    // only for points on the screen.
    const auto expectAt = [&](const GameObject& o, Vec2 local, int r, int g, int b) {
        const Vec2 p = toScreen.apply(o.matrixToRoot().apply(local));
        const auto px = scene.at(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(px.r, r, 3) << o.name() << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px.g, g, 3) << o.name() << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px.b, b, 3) << o.name() << " at " << p.x << "," << p.y;
    };
    // Local points near the corners of the stretched child (its pivot at the centre), clear of
    // the corner child.
    for (const Vec2 inset : {Vec2{-45, -15}, Vec2{30, -15}, Vec2{-45, 15}, Vec2{45, 15}})
        expectAt(fill, inset, 255, 0, 255);
    expectAt(corner, {0, 0}, 0, 255, 255);
    // The child is 12 units wide, so 4 from its centre is 2 inside its edge: this catches a child
    // drawn too small or shifted.
    expectAt(corner, {4, -4}, 0, 255, 255);
    // Just outside the stretched child, inside the panel's margin: background.
    expectAt(fill, {0, 36}, 0, 0, 51);
}

TEST_F(SdlRender, AMousePressHitsTheControlUnderItCountedFromTheBottom) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    // Presses and releases in separate frames, so the runtime sees the button go down before it
    // comes up. SDL copies a pushed event into its queue, which is why the same event can be
    // changed and pushed again. The y goes in from the top, as SDL reports it, and the returned
    // pointer counts from the bottom.
    const auto press = [&](int x, int yFromTop) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = yFromTop;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        scene.frames(1);
        SDL_PushEvent(&e);
        scene.frames(1);
        return scene.runtime->input().pointer();
    };
    // The green button spans 200..240 across and 120..140 up from the bottom.
    const Vec2 pointer = press(220, 50);
    EXPECT_EQ(clicks, 1);
    // The pointer is the middle of the pixel: 220 + 0.5 across, and 180 - (50 + 0.5) = 129.5 up.
    EXPECT_NEAR(pointer.x, 220.5f, 0.01f);
    EXPECT_NEAR(pointer.y, 129.5f, 0.01f);
    // The same spot from the top would be a miss.
    press(220, 130);
    // A y of 130 from the top is 49.5 from the bottom, far below the button. Were y not turned
    // over, this press would hit and the first would miss.
    EXPECT_EQ(clicks, 1);
    // The headless tap at the mapped pointer presses the same control.
    Selectable* hit = scene.runtime->tap(windowToPointer(220, 50, {320, 180}, {320, 180}));
    // The lines after this dereference the result, so a miss has to end the test here.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name(), "green");
    EXPECT_EQ(clicks, 2);
}

// Needs no window or scene, so it runs even where SDL cannot start.
TEST(SdlPointer, WindowPointsMapToDrawablePixelsFromTheBottomLeft) {
    struct Case {
        float x, y;
        ScreenSize window, drawable;
        Vec2 expected;
    };
    // The half is added in window points, before scaling to drawable pixels. In the last case x is
    // (10 + 0.5) * 2 = 21 and y is 720 - (20 + 0.5) * 2 = 679.
    const Case cases[] = {
        {0, 0, {320, 180}, {320, 180}, {0.5f, 179.5f}},
        {319, 179, {320, 180}, {320, 180}, {319.5f, 0.5f}},
        // A high-density screen: two pixels per window point.
        {10, 20, {640, 360}, {1280, 720}, {21, 679}},
    };
    for (const Case& c : cases) {
        const Vec2 p = windowToPointer(c.x, c.y, c.window, c.drawable);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST_F(SdlRender, UnchangedFramesAreNotDrawnAgain) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.frames(5);
    // The first frame has to be drawn; the other four find nothing changed.
    EXPECT_EQ(scene.backend->framesDrawn(), 1u);
    EXPECT_EQ(scene.backend->framesSkipped(), 4u);

    GameObject* green = scene.runtime->find("green");
    GameObject* bar = scene.runtime->find("bar");
    // Each entry alters the picture in a different way, and must cause exactly one redraw. Green
    // is switched off last, because moving or fading it while it is off would change nothing on
    // the screen.
    const std::function<void()> changes[] = {
        [&] { green->getComponent<Image>()->setAlpha(0.5f); },
        [&] {
            green->setLocalPosition({61, 40, 0});
        },
        [&] { bar->rotateZ(1); },
        [&] { scene.runtime->find("group")->getComponent<UIGroup>()->alpha = 0.25f; },
        [&] { scene.runtime->find("Main Camera")->getComponent<Camera>()->orthographicSize = 80; },
        [&] {
            scene.runtime->find("Canvas")->createChild("new").addComponent<TextLabel>().text = "x";
        },
        [&] { green->setActive(false); },
    };
    // Counts the one frame drawn above. Of the three frames run after a change, one may be drawn
    // and the other two must be skipped, so both a missed change and a needless redraw fail.
    std::uint64_t drawn = 1;
    for (const auto& change : changes) {
        change();
        scene.frames(3);
        EXPECT_EQ(scene.backend->framesDrawn(), ++drawn);
    }
    // A burst moves every frame while it plays.
    auto& burst =
        scene.runtime->find("Canvas")->createChild("burst").addComponent<ParticleEffect>();
    // At 60 frames a second 0.1 s is about 6 frames, hence the range of 5 to 8. The rest of the 30
    // frames must be skipped once the particles are gone.
    burst.lifetime = 0.1f;
    burst.play();
    scene.frames(30);
    EXPECT_GE(scene.backend->framesDrawn(), drawn + 5);
    EXPECT_LE(scene.backend->framesDrawn(), drawn + 8);
}

TEST_F(SdlRender, AStillWorldIsCopiedFromItsHeldPictureWithTheSamePixels) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    // With the cache off, the first capture is the reference that the cached picture must equal
    // exactly. It is copied into direct, since the next capture replaces scene.pixels.
    scene.backend->setWorldCache(false);
    scene.frames(1);
    scene.capture();
    EXPECT_FALSE(scene.backend->worldFromCache());
    const auto direct = scene.pixels;
    scene.backend->setWorldCache(true);
    scene.capture();  // the world stood still: drawn into the held picture
    ASSERT_TRUE(scene.backend->worldFromCache());
    EXPECT_EQ(scene.pixels, direct);

    // The interface changes over a still world; the world's picture is reused.
    GameObject* green = scene.runtime->find("green");
    // Moves green's centre from x 220 to 180. No frame is run before the capture, which draws the
    // scene's present state itself.
    green->setLocalPosition({20, 40, 0});
    scene.capture();
    EXPECT_TRUE(scene.backend->worldFromCache());
    EXPECT_EQ(scene.at(180, 130).g, 255);
    EXPECT_EQ(scene.at(20, 80).r, 255) << "the world's triangle";

    // A changed world shape is drawn anew, not taken from the old picture.
    scene.runtime->find("land")->getComponent<Image>()->color = {0, 1, 0, 1};
    scene.capture();
    EXPECT_FALSE(scene.backend->worldFromCache());
    EXPECT_EQ(scene.at(20, 80).r, 0);
    EXPECT_EQ(scene.at(20, 80).g, 255);
    // The world has not changed since the previous capture, so the picture may be held again, now
    // with the green triangle.
    scene.capture();
    EXPECT_TRUE(scene.backend->worldFromCache());
    EXPECT_EQ(scene.at(20, 80).g, 255);
}

// The first two frames get the initial draw out of the way, so that the later ones are drawn for
// the shaking alone. Between 15 and 25 frames is 0.25 to 0.42 s; the ten extra frames prove that
// it has stopped.
TEST_F(SdlRender, VibrationShakesTheViewBriefly) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.frames(2);
    const auto before = scene.backend->framesDrawn();
    scene.runtime->vibrate();
    scene.frames(60);
    const auto shaken = scene.backend->framesDrawn() - before;
    EXPECT_GE(shaken, 15u);
    EXPECT_LE(shaken, 25u);
    scene.frames(10);
    EXPECT_EQ(scene.backend->framesDrawn() - before, shaken);
}

TEST_F(SdlRender, MinimizingStopsTheFramesUntilRestoredAndClosingQuits) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    // The window event code matters only for SDL_WINDOWEVENT; SDL_QUIT is pushed with 0 there.
    const auto push = [](Uint32 type, Uint8 windowEvent) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    scene.frames(1);
    // A pushed event takes effect only when something reads the queue, here the next frame.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    scene.frames(1);
    EXPECT_TRUE(scene.backend->minimized());
    // Waiting returns only once the window is back; no frame runs meanwhile.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    // The restore event is already queued at this point. The wait blocks this thread, so nothing
    // could push the event afterwards.
    const auto frame = scene.runtime->clock().frame();
    scene.backend->waitWhileMinimized();
    EXPECT_FALSE(scene.backend->minimized());
    EXPECT_EQ(scene.runtime->clock().frame(), frame);
    scene.frames(1);
    // One draw before minimizing and one after the restore. The scene itself is unchanged, so
    // without a forced redraw the last frame would be skipped.
    EXPECT_EQ(scene.backend->framesDrawn(), 2u) << "drawn again after the restore";

    EXPECT_FALSE(scene.runtime->quitRequested());
    push(SDL_QUIT, 0);
    scene.frames(1);
    EXPECT_TRUE(scene.runtime->quitRequested());
}

TEST_F(SdlRender, GlyphsAreDrawnOnceAndReusedWhileUnchanged) {
    // Set while the scene is being built and used after the start to change the text and colour.
    TextLabel* label = nullptr;
    START_OR_SKIP(scene, [&](Scene& s) {
        buildScene(s, &clicks);
        GameObject& o = s.roots()[2]->createChild("label");
        // Centred on the canvas, the box covers x 60 to 260 and y 70 to 110, the area counted
        // below. No other shape reaches into it, and the background has no green, so bright pixels
        // there are text.
        o.setSizeDelta({200, 40});
        label = &o.addComponent<TextLabel>();
        label->text = "Håll ögonen öppna";
        label->fontSize = 24;
    });
    scene.frames(1);
    scene.capture();
    int bright = 0;
    for (int x = 60; x < 260; ++x) {
        for (int y = 70; y < 110; ++y) bright += scene.at(x, y).g > 200;
    }
    EXPECT_GT(bright, 100) << "the text's pixels";
    EXPECT_EQ(scene.backend->atlasUploads(), 0u)
        << "upright glyphs at their own size go straight into the window";

    // Turned, they are drawn from the atlas's texture.
    scene.runtime->find("label")->setLocalRotationZ(5);
    scene.frames(1);
    const auto uploads = scene.backend->atlasUploads();
    EXPECT_GE(uploads, 1u);
    label->color = {1, 0, 0, 1};  // a new tint, the same text
    scene.frames(2);
    EXPECT_EQ(scene.backend->atlasUploads(), uploads) << "a new tint needs no new glyphs";
    label->text = "Hello";
    scene.frames(2);
    // Taken after "Hello" has been shown, so the check does not depend on whether that text needed
    // an upload. Going back to the first text must then add none.
    const auto withHello = scene.backend->atlasUploads();
    label->text = "Håll ögonen öppna";
    scene.frames(2);
    scene.runtime->find("bar")->rotateZ(5);  // redrawn with every text unchanged
    scene.frames(2);
    // One draw for each of the start, the turn, the tint, the two text changes and the bar. The
    // capture in between does not count as a drawn frame.
    EXPECT_EQ(scene.backend->framesDrawn(), 6u);
    EXPECT_EQ(scene.backend->atlasUploads(), withHello) << "glyphs once drawn are kept";
}

// Two labels, the second of many glyphs, turned by `turn` degrees (turned,
// their glyphs come from the atlas's texture; upright, straight from the
// atlas): the picture, with the second label added a frame after the first
// when `later`; nothing when SDL cannot start.
std::optional<std::vector<std::uint32_t>> twoLabels(float turn, bool later) {
    // The text also serves as the object's name.
    const auto addLabel = [turn](GameObject& canvas, const char* text, float size, Vec2 box) {
        GameObject& o = canvas.createChild(text);
        o.setSizeDelta(box);
        o.setLocalRotationZ(turn);
        auto& label = o.addComponent<TextLabel>();
        label.text = text;
        label.fontSize = size;
    };
    constexpr const char* kFew = "Hej";
    constexpr const char* kMany =
        "ABCDEFGHIJ KLMNOPQRS TUVWXYZ abcdefghij klmnopqrs tuvwxyz 0123456789 ÅÄÖÜÉ åäöüé";
    testing::SdlScene scene;
    int clicks = 0;
    const bool started = scene.start([&](Scene& s) {
        buildScene(s, &clicks);
        // The few glyphs come first in either mode; only the moment the many are added differs, so
        // the two pictures should match.
        addLabel(*s.roots()[2], kFew, 14, {60, 20});
        if (!later) addLabel(*s.roots()[2], kMany, 30, {300, 170});
    });
    // GTEST_SKIP returns without a value and cannot be used in a function that has one, so the
    // caller does the skipping.
    if (!started) return std::nullopt;
    scene.frames(1);
    // The frame already run has drawn the first label, so the many glyphs meet a texture that is
    // in use and has to grow.
    if (later) {
        addLabel(*scene.runtime->find("Canvas"), kMany, 30, {300, 170});
        scene.frames(1);
    }
    scene.capture();
    return scene.pixels;
}

// Tests the green channel, bits 8 to 15, for a value above 192. The scene's green button and
// yellow bar count too, at most 800 pixels each.
int litPixels(const std::vector<std::uint32_t>& pixels) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
                                          [](std::uint32_t p) { return (p & 0xff00) > 0xc000; }));
}

// Text that fills the glyph atlas past its texture's first rows makes the
// texture taller: every glyph, from before and after, is drawn as a texture
// made with all of them draws it, and as many pixels show as upright glyphs
// taken straight from the atlas show.
TEST(SdlRenderAtlas, GlyphsPastTheAtlasTexturesFirstRowsAreDrawnFromIt) {
    const auto grown = twoLabels(4, true);
    if (!grown) GTEST_SKIP() << "SDL cannot start";
    const auto whole = twoLabels(4, false);
    const auto upright = twoLabels(0, false);
    ASSERT_TRUE(whole && upright);
    // The three-iterator std::mismatch does not check the second range's end, so the sizes must
    // agree first.
    ASSERT_EQ(grown->size(), whole->size());
    EXPECT_EQ(std::mismatch(grown->begin(), grown->end(), whole->begin()).first, grown->end());
    const int lit = litPixels(*upright);
    // The button and the bar give at most 1600, so more than 2000 needs text as well.
    EXPECT_GT(lit, 2000) << "the glyphs' pixels";
    // Turned glyphs have their edges blended differently from upright ones, so the counts may
    // differ by a sixth.
    EXPECT_NEAR(litPixels(*grown), lit, lit / 6);
}

TEST_F(SdlRender, PicturesLongUnseenAreLetGoAndComeBack) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    GameObject* canvas = scene.runtime->find("Canvas");
    GameObject& flag = addImage(*canvas, "flag", {-120, 40}, {64, 48}, {1, 1, 1, 1});
    flag.getComponent<Image>()->sprite =
        scene.runtime->resources().loadSprite("Textures/flags/Finland");
    scene.frames(1);
    // The flag is the one image here that has a sprite.
    EXPECT_EQ(scene.backend->spriteTexturesHeld(), 1u);
    flag.setActive(false);
    GameObject* bar = scene.runtime->find("bar");
    // Turning the bar makes every frame a drawn one, where unchanged frames would be skipped. The
    // texture must outlast these 100 frames and be gone by the end of the next 600, so the limit
    // may lie anywhere between.
    for (int i = 0; i < 100; ++i) {
        bar->rotateZ(1);
        scene.frames(1);
    }
    EXPECT_EQ(scene.backend->spriteTexturesHeld(), 1u) << "kept over a short absence";
    for (int i = 0; i < 600; ++i) {
        bar->rotateZ(1);
        scene.frames(1);
    }
    EXPECT_EQ(scene.backend->spriteTexturesHeld(), 0u);
    // The Image still holds its sprite, so the texture can be made again without loading anything
    // here.
    flag.setActive(true);
    scene.frames(1);
    EXPECT_EQ(scene.backend->spriteTexturesHeld(), 1u);
    scene.capture();
    EXPECT_NEAR(scene.at(68, 150).r, 255, 3) << "drawn again";
}

TEST_F(SdlRender, ScreenshotWritesThePictureAsPng) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.frames(1);
    const auto file = std::filesystem::path(FLAGTABLE_TEST_BINARY_DIR) / "sdl_render_test.png";
    // A picture left by an earlier run would otherwise pass the size check.
    std::filesystem::remove(file);
    std::string error;
    // Stops on failure, since file_size throws when the file does not exist.
    ASSERT_TRUE(scene.backend->saveScreenshot(*scene.runtime, file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 500u);
}

TEST_F(SdlRender, TheIntroMoviePlaysFullScreenUntilATap) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.runtime->playFullScreenMovie("FlagsIntroWide.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    ASSERT_TRUE(scene.backend->movieActive());
    scene.frames(60);
    scene.capture();
    int lit = 0;
    // Looks at every 97th pixel, about 594 of the 57600, and ignores alpha. The scene's own shapes
    // cover some 3300 pixels, or about 34 samples, so more than 100 can only come from the movie.
    for (std::size_t i = 0; i < scene.pixels.size(); i += 97)
        lit += (scene.pixels[i] & 0xffffff) != 0x000033;
    EXPECT_GT(lit, 100) << "the movie covers the scene";
    const auto drawn = scene.backend->framesDrawn();
    // Aimed at the middle of the green button, so a tap that was passed on would show in clicks.
    scene.backend->queueTap({220, 130});
    scene.frames(1);
    EXPECT_FALSE(scene.backend->movieActive());
    EXPECT_EQ(clicks, 0) << "the cancelling tap goes no further";
    // The scene is made ready under the movie's last picture, then drawn.
    EXPECT_EQ(scene.backend->framesDrawn(), drawn);
    scene.frames(1);
    EXPECT_EQ(scene.backend->framesDrawn(), drawn + 1);
}

TEST_F(SdlRender, TheIntroMovieEndsByItself) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.runtime->playFullScreenMovie("FlagsIntroWide.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    // 230 frames must still be within the movie and 250 past its end, which puts its length at
    // about 4 seconds.
    scene.frames(60 * 4 - 10);
    EXPECT_TRUE(scene.backend->movieActive());
    scene.frames(20);
    EXPECT_FALSE(scene.backend->movieActive());
}

TEST_F(SdlRender, EachMoviePictureIsDrawnInTheFrameItIsDueIn) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.runtime->playFullScreenMovie("FlagsIntroWide.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    // 30 pictures a second at 60 frames: the first frame, then every second one.
    std::string drawn, expected;
    // Writes one character per frame, x for drawn and a dot for skipped, beginning "xx.x.x".
    // Comparing whole strings shows in a failure which frame was early or late.
    for (int frame = 1; frame <= 61; ++frame) {
        const auto before = scene.backend->framesDrawn();
        scene.frames(1);
        drawn += scene.backend->framesDrawn() != before ? 'x' : '.';
        expected += frame == 1 || frame % 2 == 0 ? 'x' : '.';
    }
    EXPECT_EQ(drawn, expected);
}

TEST_F(SdlRender, APreparedMovieShowsNothingUntilItStartsAndOnlyForItsOwnFile) {
    START_OR_SKIP(scene, [this](Scene& s) { buildScene(s, &clicks); });
    scene.runtime->prepareMovie("FlagsIntroWide.mp4");
    scene.frames(5);
    EXPECT_FALSE(scene.backend->movieActive());
    scene.capture();
    EXPECT_EQ(scene.at(0, 0).b, 51) << "the scene's background, not the movie";

    scene.runtime->playFullScreenMovie("NoSuchMovie.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    EXPECT_FALSE(scene.backend->movieActive()) << "another movie than the prepared one";

    // Prepared again so that this part does not depend on what the refused start did with the
    // earlier preparation.
    scene.runtime->prepareMovie("FlagsIntroWide.mp4");
    scene.runtime->playFullScreenMovie("FlagsIntroWide.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    EXPECT_TRUE(scene.backend->movieActive());
    scene.frames(1);
    scene.capture();
    EXPECT_NE(scene.at(0, 0).b, 51) << "the movie's first picture";
}

// The first scene's movie opens while the window does; it plays when the scene
// starts it, and another movie does not take its pictures.
TEST_F(SdlRender, AMovieOpenedWithTheWindowPlaysOnlyAsItself) {
    // Used for two starts: start() takes its std::function by value, so moving from it there
    // leaves this one intact.
    const auto build = [this](Scene& s) { buildScene(s, &clicks); };
    {
        // The inner scope shuts down this host and backend before the second scene starts its own.
        testing::SdlScene first;
        // The movie is the last parameter, so the default size and audio setting have to be
        // written out.
        START_OR_SKIP(first, build, {320, 180}, false, "FlagsIntroWide.mp4");
        first.frames(2);
        EXPECT_FALSE(first.backend->movieActive()) << "nothing shows until it starts";
        first.runtime->playFullScreenMovie("FlagsIntroWide.mp4", {0, 0, 0, 1},
                                           MovieControls::CancelOnInput, MovieScaling::Fill);
        first.frames(1);
        first.capture();
        EXPECT_NE(first.at(0, 0).b, 51) << "the movie's first picture";
    }
    // A fresh start with the same opening movie, so the refusal below is tested before that movie
    // has ever been played.
    START_OR_SKIP(scene, build, {320, 180}, false, "FlagsIntroWide.mp4");
    scene.runtime->playFullScreenMovie("NoSuchMovie.mp4", {0, 0, 0, 1},
                                       MovieControls::CancelOnInput, MovieScaling::Fill);
    EXPECT_FALSE(scene.backend->movieActive()) << "another movie than the one opening";
}

}  // namespace
}  // namespace flagtable

#endif
