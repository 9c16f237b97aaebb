/*
 * Runs the screen fader, the intro movie and the aspect layout in small scenes and checks what
 * each leaves behind: image alpha, object positions, recorded movies and log lines. Each test
 * builds its scenes through a lambda handed to TestRuntime, calls boot() and then moves time on by
 * frames(n) or runFor(seconds), at 60 frames a second. Nothing advances between those calls, so a
 * check made right after boot() or after a button call sees the state before the next frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "presentation/aspectRatioHandler.h"
#include "presentation/fade.h"
#include "presentation/introVideo.h"
#include "scenes/presentation_objects.h"
#include "scenes/scene_builders.h"
#include "scenes/ui_building.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// A scene with only the basics and a screen fader whose curve is linear, so
// every written alpha can be predicted.
struct FaderScene {
    TestRuntime t{[](Scene& scene) {
        addSceneBasics(scene);
        // The curve has to be replaced while the scene is being built, since the opening fade
        // begins with the first frame after boot. With a linear curve alpha moves in step with
        // elapsed time: half of a one-second fade gives 0.5.
        addScreenFader(*ui::root(scene, "Canvas")).getComponent<fade>()->ac = EaseCurve::linear();
    }};
    FaderScene() { t.boot(); }
    fade& fader() { return t.component<fade>("Canvas/Screen Fader"); }
    Image& image() { return t.component<Image>("Canvas/Screen Fader"); }
};

TEST(ScreenFader, StartRevealsTheSceneAndStaysActiveAtClear) {
    FaderScene s;
    EXPECT_EQ(s.image().color->a, 1.0f);
    s.t.frames(1);
    EXPECT_EQ(s.image().color->a, 1.0f) << "the first step runs at once, at elapsed 0";
    // Thirty frames after the step at elapsed 0 make 30/60 = 0.5 s, half of the opening fade.
    s.t.frames(30);
    EXPECT_NEAR(s.image().color->a, 0.5f, 1e-4);
    s.t.runFor(2);
    // The tolerance covers one frame of a one-second fade, 1/60 = 0.017.
    EXPECT_NEAR(s.image().color->a, 0.0f, 0.02f);
    EXPECT_TRUE(s.image().gameObject().activeSelf());
    EXPECT_FALSE(s.image().raycastTarget) << "a clear cover must let taps through";
    EXPECT_EQ(s.fader().runningTaskCount(), 0u);
}

TEST(ScreenFader, FadeToOpaqueEndsNearOneAndActive) {
    for (const float time : {1.0f, 0.25f}) {
        FaderScene s;
        // Lets the opening reveal end first; otherwise its task would go on writing alpha beside
        // the fade under test.
        s.t.runFor(1.5);
        s.fader().BUTTON_Fade(0, 1, time);
        // No frame has run since the call, so the from value must be in place at once.
        EXPECT_EQ(s.image().color->a, 0.0f);
        s.t.runFor(time + 0.1);
        // At 0.25 s the fade spans 15 frames, so stopping one frame short would leave 14/15 =
        // 0.933 and fail here. The upper bound below catches an overshoot past full opacity.
        EXPECT_GT(s.image().color->a, 0.97f) << time;
        EXPECT_LE(s.image().color->a, 1.0f);
        EXPECT_TRUE(s.image().gameObject().activeSelf());
    }
}

TEST(ScreenFader, OverlappingFadesBothWriteUntilEachEnds) {
    FaderScene s;
    s.t.runFor(1.5);
    s.fader().BUTTON_Fade(0, 1, 1);
    s.t.runFor(0.5);
    // Starting a fade does not cancel the one in progress; this one begins halfway through the
    // first and runs beside it.
    s.fader().BUTTON_Fade(1, 0, 1);
    EXPECT_EQ(s.fader().runningTaskCount(), 2u);
    // The later fade resumes after the earlier one each frame, so its value shows.
    s.t.frames(6);
    // Six frames on, the first fade stands at 36/60 = 0.6 and the second at 1 - 0.1 = 0.9. Reading
    // 0.9 shows which of them wrote last.
    EXPECT_NEAR(s.image().color->a, 1 - 6.0f / 60, 1e-4);
    // Now 1.1 s after the first fade began and 0.6 s after the second, so just the second should
    // be left.
    s.t.runFor(0.5);
    EXPECT_EQ(s.fader().runningTaskCount(), 1u) << "the first ends at its own time";
    s.t.runFor(0.6);
    EXPECT_EQ(s.fader().runningTaskCount(), 0u);
    EXPECT_NEAR(s.image().color->a, 0.0f, 0.02f);
}

TEST(IntroMovie, PlaysOncePerLaunchAndKeepsOneObject) {
    auto intro = [](Scene& scene) {
        addSceneBasics(scene);
        addIntroVideo(scene);
    };
    // The second scene has no intro object, so an instance found there can only be the one carried
    // over from the first.
    TestRuntime t{{{"First", intro}, {"Second", addSceneBasics}}};
    t.boot();
    // Kept for the pointer comparison at the end, which shows that the surviving object is the
    // original and not an equal copy.
    introVideo* first = introVideo::instance(*t.runtime);
    ASSERT_NE(first, nullptr);
    t.frames(1);
    ASSERT_EQ(t.backend.recorder().movies.size(), 1u);
    const auto& movie = t.backend.recorder().movies[0];
    EXPECT_EQ(movie.file, "FlagsIntroWide.mp4");
    EXPECT_EQ(movie.background, (Color{0, 0, 0, 1}));
    EXPECT_EQ(movie.controls, MovieControls::CancelOnInput);
    EXPECT_EQ(movie.scaling, MovieScaling::Fill);
    // Longer than the 1.5 s between the two log lines, so both are in the log when it is read.
    t.runFor(2);
    const std::vector<std::string> lines{"playing intro...", "played intro..."};
    // Scans the whole log on each call, so calling it again after the scene changes would also
    // pick up lines from a second playback.
    auto introLines = [&] {
        std::vector<std::string> found;
        std::vector<double> times;
        for (const auto& line : t.output.logs) {
            if (line.text.find("intro...") != std::string::npos) {
                found.push_back(line.text);
                times.push_back(line.time);
            }
        }
        return std::pair{found, times};
    };
    const auto [found, times] = introLines();
    ASSERT_EQ(found, lines);
    EXPECT_NEAR(times[1] - times[0], 1.5, 1e-6);

    // Through another scene and back: the copy removes itself, plays nothing and logs nothing.
    for (const int scene : {1, 0, 0}) {
        // Covers leaving the first scene, returning to it, and loading it again while it is
        // active. The two seconds after each load would be enough for a wrong second playback to
        // log both its lines.
        t.runtime->loadScene(scene);
        t.runFor(2);
    }
    EXPECT_EQ(t.backend.recorder().movies.size(), 1u);
    EXPECT_EQ(introLines().first, lines);
    EXPECT_EQ(introVideo::instance(*t.runtime), first);
    int objects = 0;
    // Counts by name over the objects of the runtime, since instance() alone would not reveal a
    // leftover duplicate.
    t.runtime->forEachObject([&](GameObject& o) { objects += o.name() == "Intro Video" ? 1 : 0; });
    EXPECT_EQ(objects, 1);
}

TEST(AspectLayout, ShapesByThresholdInDoublePrecision) {
    struct Case {
        // Several sizes sit close to a threshold on purpose: 62 x 100 is 10:16, 600 x 1000 is 3:5
        // and 59 x 100 is 9:16 again. The last case falls below the lowest threshold and gets the
        // fallback text.
        int width, height;
        const char* shape;
    };
    // A float quotient of integers is the float nearest to it, so 163 x 100 gives
    // exactly the float nearest to 1.63, which lies just below 1.63.
    const Case cases[] = {
        {1920, 1080, "16:9"},
        {170, 100, "16:9"},
        {163, 100, "16:10"},
        {1280, 768, "5:3"},
        {160, 100, "16:10"},
        {1500, 1000, "3:2"},
        {1024, 768, "4:3"},
        {130, 100, "5:4"},
        {120, 100, "5:4"},
        {1280, 1024, "5:4"},
        {768, 1024, "3:4"},
        {70, 100, "2:3"},
        {65, 100, "10:16"},
        {62, 100, "10:16"},
        {59, 100, "9:16"},
        {600, 1000, "3:5"},
        {55, 100, "9:16"},
        {1080, 1920, "9:16"},
        {54, 100, "smaller portrait than ever"},
    };
    for (const Case& c : cases) {
        TestRuntime t{[](Scene& scene) {
            // No sound registry: its scene-loaded line would mix into the log.
            GameObject& camera = scene.createRoot("Main Camera");
            camera.setTag(std::string(kMainCameraTag));
            camera.addComponent<Camera>();
            GameObject& canvas = scene.createRoot("Canvas");
            canvas.addComponent<Canvas>();
            GameObject& flag = ui::image(canvas, "Flag", {400, 40}, {560, 420}, {1, 1, 1, 1});
            GameObject& background =
                ui::image(canvas, "Flag BG", {390, 30}, {600, 460}, {0, 0, 0, 1});
            addAspectRatioHandler(scene, &flag, &background);
        }};
        // The size must be set before boot, because the handler picks the shape once at its start.
        t.backend.setScreen({c.width, c.height});
        t.boot();
        t.frames(1);
        // Divides as float, not double, so that formatNumber produces the same digits as the
        // logged ratio.
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_EQ(
            t.output.logTexts(),
            (std::vector<std::string>{c.shape, "camera aspect ratio:   " + formatNumber(aspect)}))
            << c.width << "x" << c.height;
        // Of these shapes just 4:3 moves the flag and its background, both 50 units to the left:
        // 400 becomes 350 and 390 becomes 340. Their vertical positions stay as built.
        const bool shifted = std::string(c.shape) == "4:3";
        EXPECT_EQ(t.object("Canvas/Flag").localPosition(),
                  (Vec3{shifted ? 350.0f : 400.0f, 40, 0}));
        EXPECT_EQ(t.object("Canvas/Flag BG").localPosition(),
                  (Vec3{shifted ? 340.0f : 390.0f, 30, 0}));
        t.runFor(1);
        EXPECT_EQ(t.output.logs.size(), 2u) << "once, at the start";
    }
}

}  // namespace
}  // namespace flagtable
