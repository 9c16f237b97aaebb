#include "platform/web/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace flagtable {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// As the desktop's: game frames no closer than a 60 Hz frame.
constexpr double kShortestGap = 1.0 / 60;

// A display giving animation frames at `hz` to a page that asks for them as
// the pacer says, to a game that always wants its next frame `wantSeconds`
// after the last; the times of the game's frames over `spanMs`.
std::vector<double> gameFrames(double hz, double wantSeconds, double spanMs) {
    FramePacer pacer(kShortestGap);
    const double vsync = 1000 / hz;
    std::vector<double> ran;
    for (double t = 0; t < spanMs;) {
        if (pacer.due(t)) {
            ran.push_back(t);
            pacer.ran(t, wantSeconds);
        }
        const auto pause = pacer.pauseMs(t);
        if (pause && std::isinf(*pause)) break;
        // Asked again after the timer: the first animation frame after it.
        const double next = t + (pause ? *pause : 0);
        t = (std::floor(next / vsync + 1e-9) + 1) * vsync;
    }
    return ran;
}

// The game's frames come as often as it wants them, and no closer than a
// 60 Hz frame to within half an animation frame, on the first animation frame
// due, whatever the display's rate.
TEST(FramePacer, TheGameGetsTheFramesItWantsOnTheFirstAnimationFrameDue) {
    struct Case {
        double hz, wantSeconds;
        int framesInASecond;
    };
    const Case cases[] = {
        {60, 0, 60},         {120, 0, 60},       {90, 0, 90},   {144, 0, 72},   {60, 1.0 / 30, 30},
        {120, 1.0 / 30, 30}, {90, 1.0 / 30, 30}, {60, 0.15, 7}, {120, 0.34, 3}, {60, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, wanted after " << c.wantSeconds << " s");
        const std::vector<double> ran = gameFrames(c.hz, c.wantSeconds, 3000);
        int inSecondTwo = 0;
        for (const double t : ran) inSecondTwo += t >= 1000 && t < 2000;
        EXPECT_NEAR(inSecondTwo, c.framesInASecond, 1);
        // The first animation frame from a quarter frame before the time wanted
        // and half a frame before the shortest gap.
        const double vsync = 1000 / c.hz;
        const double from =
            std::max(c.wantSeconds * 1000 - vsync / 4, kShortestGap * 1000 - vsync / 2);
        const double gap = std::max(1.0, std::ceil(from / vsync - 1e-9)) * vsync;
        for (std::size_t i = 1; i < ran.size(); ++i)
            EXPECT_NEAR(ran[i] - ran[i - 1], gap, 1e-6) << "at " << ran[i];
    }
}

// Over a wait of a second the page asks for no animation frame until a
// couple of frames before it, and the frame after the wait may be long.
TEST(FramePacer, OverALongWaitThePageStopsAskingUntilShortlyBefore) {
    FramePacer pacer(kShortestGap);
    ASSERT_TRUE(pacer.due(0));
    pacer.ran(0, 1);
    EXPECT_FALSE(pacer.framesWentBy());
    const auto pause = pacer.pauseMs(0);
    ASSERT_TRUE(pause);
    EXPECT_GT(*pause, 1000 - 3 * FramePacer::kNominalFrameMs);
    EXPECT_LT(*pause, 1000 - FramePacer::kNominalFrameMs);
    const double vsync = FramePacer::kNominalFrameMs;
    double t = std::ceil(*pause / vsync) * vsync;
    while (!pacer.due(t)) {
        EXPECT_FALSE(pacer.pauseMs(t)) << "a pause so close to the frame wanted, at " << t;
        t += vsync;
    }
    EXPECT_GE(t, 1000 - vsync / 4);
    EXPECT_LT(t, 1000 + vsync);
    EXPECT_TRUE(pacer.framesWentBy());
    pacer.ran(t, 0);
    EXPECT_FALSE(pacer.framesWentBy());
    EXPECT_FALSE(pacer.pauseMs(t));
}

// A game that wants nothing pauses until woken; the next animation frame
// then runs it, and a display's rate is measured across the pause.
TEST(FramePacer, AGameWantingNothingWaitsForAWake) {
    FramePacer pacer(kShortestGap);
    const double vsync = 1000.0 / 120;
    double t = 0;
    for (int i = 0; i < 60; ++i, t += vsync) {
        if (pacer.due(t)) pacer.ran(t, 0);
    }
    EXPECT_NEAR(pacer.frameMs(), vsync, 0.5);
    pacer.ran(t, kNever);
    const auto pause = pacer.pauseMs(t);
    ASSERT_TRUE(pause);
    EXPECT_TRUE(std::isinf(*pause));
    pacer.wake();
    t += 60'000;
    EXPECT_TRUE(pacer.due(t));
    EXPECT_NEAR(pacer.frameMs(), vsync, 0.5) << "the pause is no frame's length";
}

}  // namespace
}  // namespace flagtable
