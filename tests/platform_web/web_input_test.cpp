/*
 * Checks how pointer events and animation timestamps become what one game frame sees. Events
 * gather in a PointerInput between frames, and take() hands them over as an InputFrame and uses up
 * the press's beginning, so the order of events and takes is what each pointer test is about.
 * FrameTimer turns timestamps in milliseconds into frame lengths in seconds.
 */
#include "platform/web/web_input.h"

#include <gtest/gtest.h>

namespace flagtable {
namespace {

TEST(WebInput, CssPixelsBecomeDevicePixelsFromTheBottom) {
    const Vec2 p = cssToPointer(10.5, 20, 2, 1000);
    EXPECT_FLOAT_EQ(p.x, 21);
    // The height is in device pixels already, so only y is scaled: 1000 - 20 * 2 = 960.
    EXPECT_FLOAT_EQ(p.y, 960);
}

TEST(WebInput, APressBeginsOnceAndIsHeldUntilLifted) {
    PointerInput input;
    input.down(7, {5, 6});
    InputFrame f = input.take();
    EXPECT_TRUE(f.pressBegan);
    EXPECT_TRUE(f.pressed);
    EXPECT_EQ(f.pointer, (Vec2{5, 6}));
    input.move(7, {8, 9});
    f = input.take();
    EXPECT_FALSE(f.pressBegan);
    EXPECT_TRUE(f.pressed);
    EXPECT_EQ(f.pointer, (Vec2{8, 9}));
    input.up(7);
    f = input.take();
    EXPECT_FALSE(f.pressed);
    EXPECT_EQ(f.pointer, (Vec2{8, 9}));
}

TEST(WebInput, ATapWithinOneFrameStillPresses) {
    PointerInput input;
    input.down(1, {3, 4});
    input.up(1);
    const InputFrame f = input.take();
    EXPECT_TRUE(f.pressBegan);
    EXPECT_TRUE(f.pressed);
    // The press is held over for one take even though the pointer is up, then let go.
    EXPECT_FALSE(input.take().pressed);
}

TEST(WebInput, OnlyTheFirstPointerSteers) {
    PointerInput input;
    input.down(1, {1, 1});
    input.take();
    input.down(2, {50, 50});
    input.move(2, {60, 60});
    input.up(2);
    InputFrame f = input.take();
    EXPECT_FALSE(f.pressBegan);
    EXPECT_TRUE(f.pressed);
    EXPECT_EQ(f.pointer, (Vec2{1, 1}));
    // With the first pointer lifted, a new down may steer, even within the same frame.
    input.up(1);
    input.down(2, {70, 70});
    f = input.take();
    EXPECT_TRUE(f.pressBegan);
    EXPECT_EQ(f.pointer, (Vec2{70, 70}));
}

TEST(WebInput, AnUpWithoutItsDownIsIgnored) {
    PointerInput input;
    input.up(3);
    input.move(3, {2, 2});
    const InputFrame f = input.take();
    EXPECT_FALSE(f.pressBegan);
    EXPECT_FALSE(f.pressed);
    // A move with nothing pressed still moves the pointer, as a hovering mouse does.
    EXPECT_EQ(f.pointer, (Vec2{2, 2}));
}

TEST(WebInput, AQueuedTapPressesWhereItIs) {
    PointerInput input;
    input.queueTap({100, 200});
    const InputFrame f = input.take();
    EXPECT_TRUE(f.pressBegan);
    EXPECT_EQ(f.pointer, (Vec2{100, 200}));
    EXPECT_FALSE(input.take().pressBegan);
}

TEST(WebInput, FrameTimesComeFromTimestamps) {
    FrameTimer timer;
    EXPECT_DOUBLE_EQ(timer.next(1000), FrameTimer::kFirstFrameSeconds);
    EXPECT_DOUBLE_EQ(timer.next(1020), 0.02);
    // A timestamp earlier than the last gives 0, not a negative frame length.
    EXPECT_DOUBLE_EQ(timer.next(1010), 0);
    timer.restart();
    EXPECT_DOUBLE_EQ(timer.next(90000), FrameTimer::kFirstFrameSeconds);
}

}  // namespace
}  // namespace flagtable
