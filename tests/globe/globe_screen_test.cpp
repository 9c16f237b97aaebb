/*
 * Checks the globe scene's picture and layout on screens of different shapes: how often the play
 * clock changes the picture, where the back button lies and what its tap does, and how the scene
 * and the camera follow a resize. The tests set the screen on the backend, run frames so that the
 * scene takes it up, and then measure rectangles in pixels. World positions are turned into pixels
 * through the main camera, interface objects through their canvas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "globe/globe_fixture.h"
#include "layout/layout_cases.h"
#include "layout/layout_check.h"
#include "platform/draw_list.h"

namespace flagtable::testing {
namespace {

// Gives the object's rectangle in screen pixels. The object must stand under a Canvas, since the
// result of the parent search is used at once.
ScreenRect onScreen(GlobeHarness& g, const std::string& name) {
    GameObject& object = g.t.object(name);
    return object.getComponentInParent<Canvas>()->rectOnScreen(object, g.t.runtime->screen());
}

TEST_F(GlobeRound, ThePlayClockRedrawsTheScreenAtMostOnceASecond) {
    start();
    t.frames(1);
    std::uint64_t signature = t.runtime->drawList().signature;
    int changes = 0;
    int lastSecond = -1;
    while (!controller().timerPause) {
        t.frames(1);
        const std::uint64_t now = t.runtime->drawList().signature;
        // Equal signatures stand for the same picture, so only frames that changed it reach the
        // check on the second.
        if (now == signature) continue;
        signature = now;
        const int second = static_cast<int>(std::floor(t.now()));
        ASSERT_NE(second, lastSecond) << "a second redraw within second " << second;
        lastSecond = second;
        ++changes;
    }
    // One step a second makes about 300 changes in the whole play time. The limit leaves room at
    // both ends but fails a ring that moves in coarser steps.
    EXPECT_GE(changes, 290) << "the ring fills step by step over the play time";
}

TEST(GlobeScreens, TheBackButtonLiesInTheReservedCornerAndItsTapNeverDrivesTheRound) {
    for (const ScreenSize screen : layoutScreens()) {
        GlobeHarness g;
        g.t.backend.setScreen(screen);
        g.start();
        // Sets the play clock 0.05 s, or about three frames, before its end, so that no screen
        // size has to run the full 300 s.
        g.controller().bigTime = g.controller().bigTimer - 0.05f;
        g.playUntilVibration();
        const ScreenRect r = onScreen(g, "Back Button");
        const std::string at = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        EXPECT_GE(r.x, 0.88f * static_cast<float>(screen.width)) << at;
        EXPECT_LE(r.y + r.h, 0.2f * static_cast<float>(screen.height)) << at;
        // The least width and height for the button is 8 % of the shorter side, which is 57.6
        // pixels on a 1280 x 720 screen.
        const float target = 0.08f * static_cast<float>(screen.shorterSide());
        EXPECT_GE(r.w, target) << at;
        EXPECT_GE(r.h, target) << at;
        // The button's corner nearest the round's part of the screen.
        const Vec2 tap{r.x + 1, r.y + r.h - 1};
        EXPECT_TRUE(cameraController::inReservedCorner(tap, screen)) << at;
        g.tap(tap);
        g.t.runFor(2);
        EXPECT_TRUE(g.logTimes("country: 1").empty()) << at << ": the tap drove the round";
        EXPECT_EQ(g.t.runtime->activeSceneName(), "Menu") << at << ": the tap left the round";
    }
}

TEST_F(GlobeRound, AResizeArrangesTheSceneAnew) {
    start();
    t.frames(1);
    const Vec3 wideFlag = t.object("Flag Holder").localPosition();
    const Vec2 wideWindow = controller().mapWindowMax - controller().mapWindowMin;
    for (const ScreenSize screen :
         {ScreenSize{1080, 2340}, ScreenSize{2340, 1080}, ScreenSize{1024, 768}}) {
        t.backend.setScreen(screen);
        t.frames(1);
        const ScreenRect flag = onScreen(*this, "Flag Holder");
        const ScreenRect back = onScreen(*this, "Back Button");
        EXPECT_GE(back.x, 0.88f * static_cast<float>(screen.width));
        // On a tall screen the flag stands above the map instead of beside it, which leaves the
        // map window a larger fraction of the width.
        if (screen.portrait()) {
            EXPECT_NEAR(flag.x + flag.w / 2, screen.width / 2.0f, 1)
                << "the flag stands centred over the map";
            EXPECT_NE(t.object("Flag Holder").localPosition().x, wideFlag.x);
            EXPECT_GT(controller().mapWindowMax.x - controller().mapWindowMin.x, wideWindow.x);
        } else {
            EXPECT_LT(flag.x + flag.w, 0.6f * static_cast<float>(screen.width))
                << "the flag keeps to the left";
        }
        // The world view is 2 * kWorldViewSize units high and 16:9 in shape. Width is the tight
        // side on a tall screen and height on a very wide one, so both are checked, with 1 % to
        // spare.
        const float ppu =
            static_cast<float>(screen.height) / (2 * t.runtime->mainCamera()->orthographicSize);
        EXPECT_LE(2 * cameraController::kWorldViewSize * 16 / 9 * ppu,
                  1.01f * static_cast<float>(screen.width))
            << "the whole world stays on screen";
        EXPECT_LE(2 * cameraController::kWorldViewSize * ppu,
                  1.01f * static_cast<float>(screen.height));
        const auto problems =
            layoutProblems(*t.runtime, {{"Answer", "Capital Text", "Spin Label"}, {}});
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

}  // namespace
}  // namespace flagtable::testing

namespace flagtable::testing {
namespace {

// The map follows a new screen shape whatever the round is doing: during the
// move out to the continent and once it has landed.
TEST_F(GlobeRound, AResizeDuringAQuestionFramesTheCountryAgain) {
    start();
    playUntilVibration();
    tap();
    framesUntilClickAmount(3, 700);  // the move to the continent has begun
    // Half a second into the move, so the first resize comes while the camera is still on its way.
    t.frames(30);
    for (const ScreenSize screen : {ScreenSize{1080, 2340}, ScreenSize{2340, 1080}}) {
        t.backend.setScreen(screen);
        t.runFor(1);
        const Vec3 at = controller().m_country->worldPosition();
        const Vec2 pixel = t.runtime->mainCamera()->worldToScreen({at.x, at.y});
        EXPECT_TRUE(pixel.x > 0 && pixel.x < static_cast<float>(screen.width) && pixel.y > 0 &&
                    pixel.y < static_cast<float>(screen.height))
            << "the country is in view on " << screen.width << "x" << screen.height;
    }
    t.runFor(3);  // landed
    t.backend.setScreen({1080, 2340});
    t.frames(1);
    const auto problems = layoutProblems(
        *t.runtime, {{"Answer", "Capital Text", "Spin Label"}, {controller().m_country->name()}});
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // The continent's extent (its countries' main land) is framed for the new shape.
    const GameObject& continent = *controller().m_continent;
    const Vec3 centre = continent.worldPosition();
    const Vec2 half = continent.rectSize() * 0.5f;
    // Two opposite corners bound the rectangle. Only x is checked, because the 1080 pixels of
    // width are the tight side of this tall screen; one pixel either way allows for rounding.
    for (const Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, half.y}}) {
        const Vec2 pixel =
            t.runtime->mainCamera()->worldToScreen({centre.x + corner.x, centre.y + corner.y});
        EXPECT_GE(pixel.x, -1);
        EXPECT_LE(pixel.x, 1081);
    }
}

}  // namespace
}  // namespace flagtable::testing
