/*
 * Checks the arithmetic of a voice's play position, with times passed in as plain numbers so that
 * no sound or real clock is needed.
 */
#include "platform/web/voice_clock.h"

#include <gtest/gtest.h>

namespace flagtable {
namespace {

TEST(VoiceClock, PlaysFromItsStartAtItsPitchAndEnds) {
    VoiceClock clock(2.0);
    clock.start(10, 0.5);
    clock.setPitch(10, 2);
    // 0.5 + 0.5 * 2 = 1.5 at 10.5; at 10.75 the full 2.0 is reached, which counts as ended.
    EXPECT_TRUE(clock.playing(10.5));
    EXPECT_DOUBLE_EQ(clock.position(10.5), 1.5);
    EXPECT_FALSE(clock.playing(10.75));
    EXPECT_DOUBLE_EQ(clock.position(10.75), 0);
}

TEST(VoiceClock, APitchChangeCountsFromThen) {
    VoiceClock clock(100.0);
    clock.start(0, 0);
    clock.setPitch(4, 0.5);
    // 4 at pitch 1, then 4 * 0.5 = 2 more.
    EXPECT_DOUBLE_EQ(clock.position(8), 6);
    clock.setPitch(8, -1);  // played forwards, as on every backend
    EXPECT_DOUBLE_EQ(clock.position(9), 7);
}

TEST(VoiceClock, ALoopWrapsAtTheClipsEnd) {
    VoiceClock clock(3.0);
    clock.setLoop(0, true);
    clock.start(0, 1);
    EXPECT_TRUE(clock.playing(100));
    // 1 + 7.5 = 8.5, less two turns of 3. The 2.5 carries over when looping stops, so the clip
    // runs out at 8.0.
    EXPECT_NEAR(clock.position(7.5), 2.5, 1e-9);
    clock.setLoop(7.5, false);
    EXPECT_NEAR(clock.position(7.75), 2.75, 1e-9);
    EXPECT_FALSE(clock.playing(8.1));
}

TEST(VoiceClock, StartingPastTheEndOrStoppingDoesNotPlay) {
    VoiceClock clock(1.0);
    clock.start(0, 1.5);
    EXPECT_FALSE(clock.playing(0));
    clock.start(0, 0);
    clock.stop();
    EXPECT_FALSE(clock.playing(0.1));
    EXPECT_DOUBLE_EQ(clock.position(0.1), 0);
}

TEST(VoiceClock, AnUnknownLengthPlaysOn) {
    VoiceClock clock;
    clock.start(0, 0);
    EXPECT_TRUE(clock.playing(1e6));
    EXPECT_DOUBLE_EQ(clock.position(5), 5);
}

}  // namespace
}  // namespace flagtable
