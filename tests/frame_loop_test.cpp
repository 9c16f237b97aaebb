/*
 * Checks the order in which the runtime calls its components, by letting them write into a journal
 * that the tests compare. A scene is built with recording components, booted, and stepped by an
 * exact number of frames, so each entry can be tied to a frame. The journal is declared before the
 * runtime in each test and so outlives the components that hold a reference to it.
 */
#include <gtest/gtest.h>

#include "platform/tween.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// Writes each frame-loop call into a shared journal.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>& journal) : journal_(journal) {}
    std::vector<std::string>& journal_;

protected:
    void awake() override {
        journal_.push_back("awake");
        // invoke() finds the operation by its name, so it has to be defined before start() asks
        // for it.
        defineOperation("later", [this] { journal_.push_back("invoke"); });
    }
    void start() override {
        journal_.push_back("start");
        // Even with a delay of 0 the call does not come in the same frame: its entry appears in
        // the second one, after update.
        invoke("later", 0);
        // The task runs at once up to its first co_await, so its first entry falls inside start(),
        // ahead of the first update.
        startTask(loop());
        runtime().tweens().start(gameObject(), 0, 1, 10, TweenEase::Linear, "t",
                                 [this](float) { journal_.push_back("tween"); });
    }
    void update() override { journal_.push_back("update"); }
    void lateUpdate() override { journal_.push_back("late"); }
    void onDestroy() override { journal_.push_back("destroy"); }

private:
    Task loop() {
        journal_.push_back("task first step");
        for (;;) {
            co_await nextFrame();
            journal_.push_back("task");
        }
    }
};

TEST(FrameLoop, RunsEachPhaseInTheDocumentedOrder) {
    std::vector<std::string> journal;
    TestRuntime t([&](Scene& s) { s.createRoot("r").addComponent<Recorder>(journal); });
    t.boot();
    EXPECT_EQ(journal, (std::vector<std::string>{"awake"}));
    t.frames(2);
    // Frame one gives start, the task's first step, update and late. Frame two gives update, then
    // the invoke, the task and the tween, and late again.
    EXPECT_EQ(journal, (std::vector<std::string>{"awake", "start", "task first step", "update", "late",
                                                 "update", "invoke", "task", "tween", "late"}));
}

TEST(FrameLoop, ComponentCreatedMidFrameWakesAtOnceAndStartsNextFrame) {
    std::vector<std::string> journal;
    class Spawner : public Behaviour {
    public:
        explicit Spawner(std::vector<std::string>& j) : j_(j) {}
        void update() override {
            if (done_) return;
            done_ = true;
            // The recorder's awake() runs inside addComponent, so \"awake\" is in the journal
            // before \"spawned\" is added.
            gameObject().createChild("spawned").addComponent<Recorder>(j_);
            j_.push_back("spawned");
        }
        std::vector<std::string>& j_;
        bool done_ = false;
    };
    TestRuntime t([&](Scene& s) { s.createRoot("r").addComponent<Spawner>(journal); });
    t.boot();
    t.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"awake", "spawned"}));
    t.frames(1);
    // Entries 0 and 1 come from the frame that created the child; the next one must be its start.
    EXPECT_EQ(journal[2], "start");
}

TEST(FrameLoop, InactiveObjectsWakeOnFirstActivationAndGetNoSteps) {
    std::vector<std::string> journal;
    GameObject* hidden = nullptr;
    TestRuntime t([&](Scene& s) {
        hidden = &s.createRoot("hidden");
        // Switched off before the component is added, since adding one to an active object would
        // wake it.
        hidden->setActive(false);
        hidden->addComponent<Recorder>(journal);
    });
    t.boot();
    t.frames(3);
    EXPECT_TRUE(journal.empty());
    hidden->setActive(true);
    // No frame has run since setActive(true), so the wake-up happens within that call.
    EXPECT_EQ(journal, (std::vector<std::string>{"awake"}));
    t.frames(1);
    EXPECT_EQ(journal[1], "start");
}

TEST(FrameLoop, DestroyingAnObjectFromItsOwnStepIsSafe) {
    std::vector<std::string> journal;
    class SelfDestruct : public Behaviour {
    public:
        explicit SelfDestruct(int& updates) : updates_(updates) {}
        void update() override {
            runtime().destroy(gameObject());
            // Touches the component after destroy() was asked for, so the object has to stay alive
            // until its step returns.
            ++updates_;
        }
        int& updates_;
    };
    int updates = 0;
    TestRuntime t([&](Scene& s) {
        GameObject& o = s.createRoot("doomed");
        o.addComponent<SelfDestruct>(updates);
        o.createChild("child").addComponent<Recorder>(journal);
    });
    t.boot();
    t.frames(1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(t.runtime->find("doomed"), nullptr);
    // The child goes with its parent within the same frame, and nothing is recorded for it after
    // its destroy.
    EXPECT_EQ(journal.back(), "destroy");
    t.frames(2);
    EXPECT_EQ(t.runtime->activeScene()->roots().size(), 0u);
}

}  // namespace
}  // namespace flagtable

namespace flagtable {
namespace {

TEST(FrameLoop, ANewScreenSizeIsAnnouncedOnceBeforeTheFramesInput) {
    std::vector<std::string> journal;
    class Watcher : public Behaviour {
    public:
        explicit Watcher(std::vector<std::string>& j) : j_(j) {}
        void awake() override {
            // The subscription is kept in a member so that it lasts as long as the watcher.
            changed_ = runtime().onScreenChanged([this](ScreenSize s) {
                j_.push_back("screen " + std::to_string(s.width) + "x" + std::to_string(s.height));
            });
        }
        void update() override {
            if (runtime().input().pressBegan()) j_.push_back("press");
        }

    private:
        std::vector<std::string>& j_;
        Subscription changed_;
    };
    TestRuntime t([&](Scene& s) { s.createRoot("w").addComponent<Watcher>(journal); });
    t.boot();
    t.frames(2);
    EXPECT_TRUE(journal.empty()) << "the size at the start is no change";
    t.backend.setScreen({720, 1280});
    // The new size and the tap are both waiting when the next frame starts, so the journal shows
    // which is handled first. The two extra frames would reveal a second announcement.
    t.backend.queueTap({10, 10});
    t.frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"screen 720x1280", "press"}));
}

}  // namespace
}  // namespace flagtable
