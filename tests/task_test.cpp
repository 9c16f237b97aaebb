/*
 * Drives coroutine tasks through a test runtime frame by frame and checks when they resume, in
 * what order, and what ends them. The fixture builds a scene with one root object carrying a Host,
 * boots it and runs one frame, so tests start their tasks on a live behaviour. Tasks note their
 * progress in counters and vectors that live in the test body, and the test advances frames and
 * compares. Those locals must outlive the frames that resume the task.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

class Host : public Behaviour {};

struct TaskFixture : ::testing::Test {
    Host* host = nullptr;
    GameObject* object = nullptr;
    // Declared after host and object, so their null initialisers have already run when the
    // callback stores the real pointers.
    TestRuntime t{[this](Scene& s) {
        object = &s.createRoot("host");
        host = &object->addComponent<Host>();
    }};
    void SetUp() override {
        t.boot();
        t.frames(1);
    }
};

// Records the frame number before and after the wait, so the difference of the two entries is the
// number of frames waited.
Task waitThenMark(float wait, std::vector<std::uint64_t>& frames, const TestRuntime& t) {
    frames.push_back(t.frame());
    co_await seconds(wait);
    frames.push_back(t.frame());
}

TEST_F(TaskFixture, WaitResumesInTheFirstFrameWhoseSummedTimeReachesIt) {
    struct Case {
        float wait;
        std::uint64_t framesLater;
    };
    // 0.35 s at 60 fps is 21 frames exactly; 0.36 s needs a 22nd; 0 means the next frame.
    for (const Case c : {Case{0.35f, 21}, Case{0.36f, 22}, Case{2.0f, 120}, Case{0.0f, 1}, Case{10.0f, 600}}) {
        std::vector<std::uint64_t> frames;
        host->startTask(waitThenMark(c.wait, frames, t));
        ASSERT_EQ(frames.size(), 1u) << "the first step runs inside startTask";
        const auto started = frames[0];
        // Two frames more than expected, so a slightly late resume shows up as a wrong difference
        // and not just as a missing entry.
        t.frames(static_cast<int>(c.framesLater) + 2);
        ASSERT_EQ(frames.size(), 2u) << c.wait;
        EXPECT_EQ(frames[1] - started, c.framesLater) << c.wait;
    }
}

Task countFrames(int& steps) {
    for (;;) {
        ++steps;
        co_await nextFrame();
    }
}

TEST_F(TaskFixture, StoppingDeactivatingAndDestroyingEndTasks) {
    int a = 0, b = 0;
    host->startTask(countFrames(a));
    t.frames(3);
    // One step inside startTask and one in each of the three frames.
    EXPECT_EQ(a, 4);
    host->stopAllTasks();
    t.frames(3);
    EXPECT_EQ(a, 4);

    host->startTask(countFrames(b));
    object->setActive(false);
    object->setActive(true);
    t.frames(2);
    // The single count is the first step inside startTask; activating the object again does not
    // revive the task.
    EXPECT_EQ(b, 1) << "deactivation stops the owner's tasks";

    host->startTask(countFrames(b));
    EXPECT_EQ(t.runtime->tasks().runningCount(), 1u);
    t.runtime->destroy(*object);
    EXPECT_EQ(t.runtime->tasks().runningCount(), 0u);
}

TEST_F(TaskFixture, TasksResumeInStartOrderAndMayStartOthers) {
    std::vector<std::string> order;
    // The captures live in the lambda object, not in the coroutine, so the lambda needs a name
    // that lasts until its task is finished.
    auto child = [&]() -> Task {
        order.push_back("child first");
        co_await nextFrame();
        order.push_back("child");
    };
    auto parent = [&]() -> Task {
        co_await nextFrame();
        order.push_back("parent");
        host->startTask(child());
        co_await nextFrame();
        order.push_back("parent again");
    };
    auto second = [&]() -> Task {
        co_await nextFrame();
        order.push_back("second");
        co_await nextFrame();
        order.push_back("second again");
    };
    host->startTask(parent());
    host->startTask(second());
    t.frames(2);
    // In the first frame parent resumes and starts child, whose first step runs at once, ahead of
    // second. In the next frame child comes last because it was started last.
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child first", "second", "parent again",
                                               "second again", "child"}));
}

TEST_F(TaskFixture, StoppingATaskReleasesWhatAwaitsIt) {
    bool released = false;
    auto forever = [&]() -> Task {
        for (;;) co_await seconds(100);
    };
    TaskHandle awaited = host->startTask(forever());
    auto waiter = [&]() -> Task {
        co_await untilDone(awaited);
        released = true;
    };
    host->startTask(waiter());
    t.frames(5);
    EXPECT_FALSE(released);
    awaited.stop();
    t.frames(1);
    EXPECT_TRUE(released);
}

TEST_F(TaskFixture, AStopFromInsideTheRunningTaskEndsItAtItsNextWait) {
    int steps = 0;
    auto selfStopping = [&]() -> Task {
        ++steps;
        // The stop does not cut the body short here: the next increment still runs, and the task
        // ends at the co_await, leaving steps at 2.
        host->stopAllTasks();
        ++steps;
        co_await nextFrame();
        ++steps;
    };
    host->startTask(selfStopping());
    t.frames(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(host->runningTaskCount(), 0u);
}

TEST_F(TaskFixture, AnErrorInATaskIsLoggedAndEndsOnlyThatTask) {
    int other = 0;
    auto failing = [&]() -> Task {
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    host->startTask(failing());
    host->startTask(countFrames(other));
    t.frames(2);
    EXPECT_TRUE(t.output.hasLog("A frame task stopped on an error: boom"));
    // First step plus two frames; the failing task threw in the first of those frames, ahead of
    // this one in start order.
    EXPECT_EQ(other, 3);
}

TEST_F(TaskFixture, DelayedCallsFireOnceAfterTheirDelayAndCanBeCancelled) {
    class Caller : public Behaviour {
    public:
        int calls = 0;
        void awake() override { defineOperation("ping", [this] { ++calls; }); }
    };
    auto& caller = object->addComponent<Caller>();
    caller.invoke("ping", 0.5f);
    // At 60 fps 0.5 s is 30 frames, so the call is still pending after 29.
    t.frames(29);
    EXPECT_EQ(caller.calls, 0);
    t.frames(1);
    EXPECT_EQ(caller.calls, 1);
    t.frames(60);
    EXPECT_EQ(caller.calls, 1);

    caller.invoke("ping", 0.2f);
    caller.invoke("ping", 0.4f);
    caller.cancelInvokes();
    t.frames(60);
    EXPECT_EQ(caller.calls, 1);

    caller.invoke("missing", 0);
    t.frames(1);
    EXPECT_TRUE(t.output.hasLog("No operation missing to call on host"));
}

}  // namespace
}  // namespace flagtable
