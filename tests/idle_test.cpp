/*
 * Checks what lets a driver sleep and skip drawing: secondsUntilDue() tells when work is next due,
 * and a change to the picture leaves a mark that makes the next frame build a new draw list. Small
 * scenes come first, with one kind of work or one change each, then whole scripted games, run at a
 * steady step or with sleeps. Marks are tested by forcing a rebuild with markPictureChanged() and
 * comparing signatures. Due times are tested against the clock, the logs and the counts of frames
 * and lists built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "globe/rotate.h"
#include "platform/animator.h"
#include "platform/app_host.h"
#include "platform/camera.h"
#include "platform/headless/headless_backend.h"
#include "platform/particle_effect.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/scene_table.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

// The length of one steady frame. The expected times below are worked out with it, so it has to
// match the step that the test runtime takes.
constexpr double kStep = 1.0 / 60;

// Sets one kind of pending work up in its first step.
class Pending : public Behaviour {
  public:
    explicit Pending(std::function<void(Pending&)> arrange) : arrange_(std::move(arrange)) {}
    Task waitSeconds(float s) {
        co_await seconds(s);
        runtime().log("waited");
    }
    // The end is fixed when the task first runs. Until the clock reaches it the task asks for one
    // frame after another, so work is due at once for all that time.
    Task everyFrameFor(float s) {
        for (const double end = runtime().clock().now() + s; runtime().clock().now() < end;)
            co_await nextFrame();
    }
    // Has no time of its own: it is next due when the other task's wait ends.
    Task awaitOther(TaskHandle other) { co_await untilDone(other); }

  protected:
    // Defined here because start() may already invoke the operation by name. Its body is empty,
    // since only the time of the call matters.
    void awake() override {
        defineOperation("later", [] {});
    }
    void start() override { arrange_(*this); }

  private:
    std::function<void(Pending&)> arrange_;
};

// Per-frame steps of its own, which a behaviour may say matter only from a time on.
class Stepping : public Behaviour {
  public:
    double mattersAt = 0;  // game time
    // Counts down to mattersAt and stays at 0 from then on, so the steps are due in each frame
    // after that and never run out. With mattersAt left at 0 this holds from the beginning.
    double secondsUntilStepsMatter() const override {
        return std::max(0.0, mattersAt - runtime().clock().now());
    }

  protected:
    void update() override {}
};

// kNeverDue in dueAfterStart means that nothing is due at all, and in quietAfter that the work has
// no end. A 0 in dueAfterStart means due in the next frame.
struct DueCase {
    const char* what;
    std::function<void(Pending&)> arrange;
    double dueAfterStart;  // seconds from the first frame's end
    double quietAfter;     // seconds from the first frame after which nothing is due
};

std::vector<DueCase> dueCases() {
    return {
        {"nothing", [](Pending&) {}, kNeverDue, 0},
        {"a delayed call", [](Pending& p) { p.invoke("later", 2.5f); }, 2.5, 2.5},
        {"a task's wait", [](Pending& p) { p.startTask(p.waitSeconds(3)); }, 3, 3},
        {"a task awaiting the next frame", [](Pending& p) { p.startTask(p.everyFrameFor(0.5f)); },
         0, 0.5},
        {"a task awaiting another's wait",
         [](Pending& p) { p.startTask(p.awaitOther(p.startTask(p.waitSeconds(1)))); }, 1, 1},
        {"a tween",
         [](Pending& p) {
             // A tween needs each frame while it runs, so it is due at once and quiet after its
             // 0.75 s.
             p.runtime().tweens().start(p.gameObject(), 0, 1, 0.75f, TweenEase::Linear, "t", {});
         },
         0, 0.75},
        {"an animation",
         [](Pending& p) {
             auto& animator = p.gameObject().addComponent<Animator>();
             animator.bind("go", {0.4f, {10, 0}, {}, {}});
             animator.setTrigger("go");
         },
         0, 0.4},
        {"a burst of particles",
         [](Pending& p) {
             auto& burst = p.gameObject().addComponent<ParticleEffect>();
             burst.lifetime = 0.6f;
             burst.play();
         },
         0, 0.6},
        {"a behaviour's steps", [](Pending& p) { p.gameObject().addComponent<Stepping>(); }, 0,
         kNeverDue},
        {"steps that matter later",
         [](Pending& p) {
             // Counted from the clock in the first step, so the steps are due 4 s later. They go
             // on mattering after that, which is why the case has no quiet time.
             p.gameObject().addComponent<Stepping>().mattersAt = p.runtime().clock().now() + 4;
         },
         4, kNeverDue},
    };
}

// Each case gets a runtime of its own and is asked up to three times: after the set-up, halfway
// through the work and when it should be over.
TEST(IdleQuery, SaysWhenEachKindOfWorkIsNextDue) {
    for (const DueCase& c : dueCases()) {
        SCOPED_TRACE(c.what);
        TestRuntime t([&](Scene& s) { s.createRoot("r").addComponent<Pending>(c.arrange); });
        t.boot();
        t.frames(2);  // the first steps, and those of what they added
        // The work was set up in the first of the two frames, so its times count from the end of
        // that frame, one step back.
        const double started = t.now() - kStep;
        const double due = t.runtime->secondsUntilDue();
        if (std::isinf(c.dueAfterStart)) {
            EXPECT_TRUE(std::isinf(due)) << due;
        } else {
            // One step has passed since the start, so a call after 2.5 s is now due in about 2.483
            // s. Work that is due at once stays at 0 and does not go below it.
            EXPECT_NEAR(due, std::max(0.0, c.dueAfterStart - kStep), 1e-5);
        }
        if (std::isinf(c.quietAfter)) continue;
        // It counts down with the clock, and nothing is due once the work is done.
        t.runFor(c.quietAfter / 2);
        // Only a wait has a countdown to check. After half of its 2.5 s the delayed call has 2.5 -
        // 1.25 - 1 / 60 left, about 1.233 s.
        if (c.dueAfterStart > 0 && !std::isinf(c.dueAfterStart)) {
            EXPECT_NEAR(t.runtime->secondsUntilDue(), started + c.dueAfterStart - t.now(), 1e-5);
        }
        // Work ends in a frame and not between two, so two steps beyond the second half make sure
        // that the last one has run.
        t.runFor(c.quietAfter / 2 + 2 * kStep);
        EXPECT_TRUE(std::isinf(t.runtime->secondsUntilDue())) << t.runtime->secondsUntilDue();
    }
}

// Frame times chosen by the test: a sleeping driver's, or a stall.
class SleepingBackend : public HeadlessBackend {
  public:
    // Called afresh for each frame time, so a test can work out the sleep from the state at that
    // moment, or replace the function between frames.
    std::function<double()> nextSleep = [] { return kStep; };
    double nextFrameTime() override { return nextSleep(); }
};

TEST(IdleQuery, AFrameAfterASleepLandsOnTheDueTimeAndAStallIsClampedBeyondIt) {
    SleepingBackend backend;
    testing::CapturedOutput output;
    HostOptions options;
    options.settingsInMemory = true;
    SceneTable table;
    table.add({0, "Test", [](Scene& s) {
                   s.createRoot("r").addComponent<Pending>([](Pending& p) {
                       p.startTask(p.waitSeconds(2));
                       p.startTask(p.waitSeconds(7));
                   });
               }});
    options.startScene = "Test";
    AppHost host(backend, std::move(table), output, std::move(options));
    double stall = 0;
    const auto sleepingFrame = [&] {
        // Evaluated when the host asks for the frame time, so it uses the due time as it stands
        // then. The permission for a long frame has to come before frame() and covers one frame
        // only, as the end of this test shows.
        backend.nextSleep = [&] { return host.secondsUntilDue() + stall; };
        host.runtime().allowLongFrame();
        host.frame();
    };
    backend.nextSleep = [] { return kStep; };
    ASSERT_TRUE(host.boot());
    host.frame();  // the waits begin
    const double begun = host.runtime().clock().now();
    sleepingFrame();
    EXPECT_NEAR(host.runtime().clock().now(), begun + 2, 1e-5) << "one sleep to the first wait";
    // The second wait is now 5 s away and the sleep lasts 10 s. The clock may pass the due time by
    // no more than the longest frame, so it stops at 7 s plus that and not at 12 s.
    stall = 5;
    sleepingFrame();
    EXPECT_NEAR(host.runtime().clock().now(), begun + 7 + kLongestFrameSeconds, 1e-5)
        << "a stall in a sleep goes no further than the due time and the longest frame";
    ASSERT_EQ(output.logs.size(), 2u);
    EXPECT_NEAR(output.logs[0].time, begun + 2, 1e-5);
    EXPECT_NEAR(output.logs[1].time, begun + 7 + kLongestFrameSeconds, 1e-5);
    // The frame that began the waits and the two sleeps make three.
    EXPECT_EQ(host.runtime().clock().frame(), 3u) << "no frame ran in between";
    const double before = host.runtime().clock().now();
    // No long frame was allowed this time, so the 30 s are cut to the longest frame.
    backend.nextSleep = [] { return 30.0; };
    host.frame();
    EXPECT_NEAR(host.runtime().clock().now(), before + kLongestFrameSeconds, 1e-9)
        << "a stall without a sleep counts as the longest frame, whatever is due";
}

// A world shape under the main camera and a canvas with a group, a picture, a
// label and a burst: each case changes one thing in the picture.
struct Stage {
    // The scene owns these objects. The pointers are filled in by build() and hold only as long as
    // the objects do.
    GameObject* camera = nullptr;
    GameObject* land = nullptr;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* label = nullptr;
    GameObject* burst = nullptr;

    void build(Scene& s) {
        camera = &s.createRoot("Main Camera");
        camera->setTag(std::string(kMainCameraTag));
        camera->addComponent<Camera>().orthographicSize = 10;
        land = &s.createRoot("land");
        auto mesh = std::make_shared<Mesh2D>();
        // A triangle outside the canvas, in world units, so that changes to the camera have
        // something to show.
        mesh->vertices = {{-2, -1}, {2, -1}, {0, 3}};
        mesh->indices = {0, 1, 2};
        land->addComponent<Image>().mesh = mesh;
        canvas = &s.createRoot("canvas");
        canvas->addComponent<Canvas>();
        panel = &canvas->createChild("panel");
        panel->setSizeDelta({400, 200});
        panel->addComponent<UIGroup>();
        panel->addComponent<Image>();
        label = &panel->createChild("label");
        label->setSizeDelta({600, 100});
        label->addComponent<TextLabel>().text = "Tuvalu";
        burst = &canvas->createChild("burst");
        // Not played here, so the cases that call play() bring something new into the picture.
        burst->addComponent<ParticleEffect>();
    }
    Image& image() const { return *panel->getComponent<Image>(); }
    TextLabel& text() const { return *label->getComponent<TextLabel>(); }
};

struct ChangeCase {
    const char* what;
    // May run a frame of its own to get a preparation into the last picture; what it does after
    // that is the change under test.
    std::function<void(Stage&, Runtime&)> change;
};

std::vector<ChangeCase> changeCases() {
    // The lambdas hold their own copies of this shared pointer, because they are called after the
    // function has returned.
    const auto sprite = std::make_shared<Sprite>(Sprite{"x", "x", {}, 4, 2, 99});
    return {
        {"position",
         [](Stage& s, Runtime&) {
             s.panel->setLocalPosition({5, 0, 0});
         }},
        {"rotation", [](Stage& s, Runtime&) { s.panel->rotateZ(10); }},
        {"scale",
         [](Stage& s, Runtime&) {
             s.panel->setLocalScale({2, 1});
         }},
        {"world position",
         [](Stage& s, Runtime&) {
             s.land->setWorldPosition({1, 1, 0});
         }},
        {"anchors",
         [](Stage& s, Runtime&) {
             s.panel->setAnchors({0, 0}, {0.5f, 0.5f});
         }},
        {"pivot",
         [](Stage& s, Runtime&) {
             s.panel->setPivot({0, 0});
         }},
        {"size",
         [](Stage& s, Runtime&) {
             s.label->setSizeDelta({300, 100});
         }},
        {"activity", [](Stage& s, Runtime&) { s.label->setActive(false); }},
        {"a component switched off", [](Stage& s, Runtime&) { s.image().setEnabled(false); }},
        {"colour",
         [](Stage& s, Runtime&) {
             s.image().color = {1, 0, 0, 1};
         }},
        {"alpha", [](Stage& s, Runtime&) { s.image().setAlpha(0.5f); }},
        {"group alpha", [](Stage& s, Runtime&) { s.panel->getComponent<UIGroup>()->alpha = 0.3f; }},
        {"sprite", [sprite](Stage& s, Runtime&) { s.image().sprite = sprite; }},
        {"kept aspect",
         [sprite](Stage& s, Runtime&) {
             s.image().sprite = sprite;
             s.image().preserveAspect = true;
         }},
        {"shape",
         [](Stage& s, Runtime&) {
             auto mesh = std::make_shared<Mesh2D>();
             mesh->vertices = {{0, 0}, {1, 0}, {0, 1}};
             mesh->indices = {0, 1, 2};
             s.land->getComponent<Image>()->mesh = mesh;
         }},
        {"text", [](Stage& s, Runtime&) { s.text().text = "Nauru"; }},
        {"font size", [](Stage& s, Runtime&) { s.text().fontSize = 20; }},
        {"bold", [](Stage& s, Runtime&) { s.text().bold = true; }},
        {"alignment", [](Stage& s, Runtime&) { s.text().align = TextAlign::Left; }},
        {"shrinking to fit",
         [](Stage& s, Runtime&) {
             s.text().text = "Saint-Vincent-et-les-Grenadines et les autres";
             s.text().minFontSize = 10;
         }},
        {"canvas reference",
         [](Stage& s, Runtime&) {
             s.canvas->getComponent<Canvas>()->referenceResolution = {800, 600};
         }},
        {"canvas scaling",
         [](Stage& s, Runtime& r) {
             // A square reference on a screen that is not square gives two different factors, for
             // instance 1.6 and 0.9 at 1280 x 720; with equal factors the scaling mode would
             // change nothing. The frame then draws this preparation, so it is no part of the
             // change.
             s.canvas->getComponent<Canvas>()->referenceResolution = {800, 800};
             r.runFrame();
             s.canvas->getComponent<Canvas>()->scaling = CanvasScaling::SmallerFactor;
         }},
        {"canvas match",
         [](Stage& s, Runtime& r) {
             s.canvas->getComponent<Canvas>()->referenceResolution = {800, 800};
             r.runFrame();
             s.canvas->getComponent<Canvas>()->matchWidthOrHeight = 1;
         }},
        {"sorting",
         [](Stage& s, Runtime& r) {
             // Sorting shows only between canvases, so a second one with a picture is added first.
             // Building the list here uses up the marks of that addition, and the next frame then
             // depends on the mark of the sorting order.
             GameObject& other = r.activeScene()->createRoot("other");
             other.addComponent<Canvas>();
             other.createChild("cover").addComponent<Image>();
             r.markPictureChanged();
             r.drawList();
             s.canvas->getComponent<Canvas>()->sortingOrder = 3;
         }},
        {"camera size",
         [](Stage& s, Runtime&) { s.camera->getComponent<Camera>()->orthographicSize = 3; }},
        {"camera background",
         [](Stage& s, Runtime&) {
             s.camera->getComponent<Camera>()->background = {0, 0, 1, 1};
         }},
        {"camera move",
         [](Stage& s, Runtime&) {
             s.camera->setLocalPosition({2, 0, 0});
         }},
        {"main camera untagged", [](Stage& s, Runtime&) { s.camera->setTag("Untagged"); }},
        {"a new object",
         [](Stage& s, Runtime&) { s.panel->createChild("new").addComponent<Image>(); }},
        {"a destroyed object", [](Stage& s, Runtime& r) { r.destroy(*s.label); }},
        {"a burst", [](Stage& s, Runtime&) { s.burst->getComponent<ParticleEffect>()->play(); }},
        {"a burst's step",
         [](Stage& s, Runtime& r) {
             // The frame run here shows the burst. The change is what the runtime does by itself
             // in the next frame, when the particles move on.
             s.burst->getComponent<ParticleEffect>()->play();
             r.runFrame();
         }},
        {"a burst's colour",
         [](Stage& s, Runtime& r) {
             s.burst->getComponent<ParticleEffect>()->play();
             r.runFrame();
             s.burst->getComponent<ParticleEffect>()->startColor = {0, 1, 0, 1};
         }},
        {"a tween's step",
         [](Stage& s, Runtime& r) {
             // The tween keeps its callback after this function has returned, so the lambda takes
             // a copy of the pointer and not the parameter.
             GameObject* panel = s.panel;
             r.tweens().start(*panel, 0, 100, 1, TweenEase::Linear, "move", [panel](float x) {
                 panel->setLocalPosition({x, 0, 0});
             });
             r.runFrame();  // a tween takes its first step in the next frame
         }},
        {"an animation's step",
         [](Stage& s, Runtime& r) {
             auto& animator = s.panel->addComponent<Animator>();
             animator.bind("go", {1, {50, 0}, Vec2{2, 2}, 0.2f});
             r.runFrame();
             animator.setTrigger("go");
         }},
        {"the screen's size",
         [](Stage&, Runtime& r) {
             // Reaches the runtime through the backend and touches no object in the scene, so no
             // object's setter can leave the mark.
             r.backend().resizeScreen({700, 900});
         }},
    };
}

// Each kind of change alone: the frame after it draws what a list built afresh
// draws, and differs from the picture before it.
TEST(PictureMarks, EveryKindOfChangeIsMarked) {
    for (const ChangeCase& c : changeCases()) {
        SCOPED_TRACE(c.what);
        // A new stage and runtime for each case, so that no mark is left over from the one before.
        Stage stage;
        TestRuntime t([&](Scene& s) { stage.build(s); });
        t.backend.keepDrawLists(true);
        t.boot();
        t.frames(2);
        c.change(stage, *t.runtime);
        // Read after the change: a case that ran a frame of its own has by now put its preparation
        // into this list.
        const std::uint64_t before = t.backend.lastDrawList().signature;
        t.frames(1);
        const std::uint64_t shown = t.backend.lastDrawList().signature;
        // The forced mark makes the runtime build the list from the scene as it stands. Had the
        // change gone unmarked, the frame would have shown the old list and the two signatures
        // would differ.
        t.runtime->markPictureChanged();
        const std::uint64_t fresh = t.runtime->drawList().signature;
        EXPECT_EQ(shown, fresh);
        EXPECT_NE(fresh, before) << "the case changes nothing that is drawn";
    }
}

// A scripted game on the headless backend that keeps every frame's list.
// Frames a fixed step apart, or (frameTime 0) as far apart as the backend says.
struct ScriptedGame {
    // The host is built on the backend and the output, so they stand before it: members are
    // constructed in this order and destroyed in reverse.
    SleepingBackend backend;
    testing::CapturedOutput output;
    AppHost host;

    ScriptedGame(const std::string& startScene, const std::string& script,
                 std::vector<std::pair<std::string, std::string>> sets, double frameTime = kStep)
        : host(backend, buildSceneTable(), output,
               options(startScene, script, std::move(sets), frameTime)) {
        backend.keepDrawLists(true);
    }
    // Static because it runs in the initialiser of host, before the object is complete.
    static HostOptions options(const std::string& startScene, const std::string& script,
                               std::vector<std::pair<std::string, std::string>> sets,
                               double frameTime) {
        HostOptions o;
        o.startScene = startScene;
        o.fixedFrameTime = frameTime;
        o.settingsInMemory = true;
        o.sets = std::move(sets);
        // std::get throws if the parser returned anything but a list of actions, so a script that
        // does not parse stops the test instead of playing on without its steps.
        o.script = std::get<std::vector<ScriptAction>>(parseScript(script));
        return o;
    }
    // Logs and traces together stand for what happened: an equal total before and after a frame
    // means that the frame reported nothing.
    std::size_t linesSoFar() const { return output.logs.size() + output.traces.size(); }
};

struct Round {
    const char* what;
    const char* startScene;
    const char* script;
    std::vector<std::pair<std::string, std::string>> sets;
    double seconds;
};

// The first script follows the globe's timetable. Play at 4 s ends the play time shortly after
// 304, the tap at 306 starts the reveal, the resize at 332 comes before stage 4 at about 336, and
// the tap at 340 runs stage 5. In the second, the tap at 150 falls into the play time and is
// ignored, and useCapital alone makes the tap at 306 open the mini-game.
std::vector<Round> rounds() {
    return {
        {"the menu's controls, a turned screen, a globe round's reveal and the way back",
         "Menu",
         "at 1 click Info Close\n"
         "at 1.2 toggle Europe Toggle on\n"
         "at 1.7 toggle Rotation Toggle off\n"
         "at 1.8 slider Player Slider 3\n"
         "at 2.4 click Language Button\n"
         "at 3.2 click Effects Switch\n"
         "at 3.7 resize 900x1600\n"
         "at 4 click Play Button\n"
         "at 306 tap 400 400\n"
         "at 332 resize 1600x900\n"
         "at 340 tap 400 400\n"
         "at 343 click Back Button\n",
         {},
         346},
        {"a capital question and a two-player quiz",
         "Menu",
         "at 2 click Play Button\n"
         "at 150 tap 400 400\n"
         "at 306 tap 400 400\n"
         "at 308 click Canvas/Mini Game/Layout 2/Panels/Player 1/Card 6/Answer 6\n"
         "at 309 click Canvas/Mini Game/Layout 2/Panels/Player 2/Card 5/Answer 5\n"
         "at 311.2 click Canvas/Mini Game/Layout 2/Panels/Player 1/Card 2/Answer 2\n"
         "at 316 click Canvas/Mini Game/Layout 2/Panels/Player 1/Card 3/Answer 3\n",
         {{"useCapital", "1"}, {"useCountry", "0"}, {"PlayerAmount", "2"}, {"showInfo", "0"}},
         326},
    };
}

// Frame by frame: the list the marks kept equals one built afresh, and where the
// idle query said nothing would be due in the next frame, nothing happened in it.
TEST(PictureMarks, CatchEveryChangeAndTheIdleQueryEveryHappening) {
    for (const Round& round : rounds()) {
        SCOPED_TRACE(round.what);
        ScriptedGame game(round.startScene, round.script, round.sets);
        Runtime& runtime = game.host.runtime();
        ASSERT_TRUE(game.host.boot());
        // Set at the end of a frame for the next one, so the first frame has no promise to keep.
        bool quietPromised = false;
        while (runtime.clock().now() < round.seconds) {
            // Taken after the forced rebuild at the end of the last turn, so that rebuild is not
            // counted against this frame.
            const auto builds = runtime.drawListsBuilt();
            const auto lines = game.linesSoFar();
            ASSERT_TRUE(game.host.frame());
            const double now = runtime.clock().now();
            if (quietPromised) {
                ASSERT_EQ(runtime.drawListsBuilt(), builds) << "a mark at " << now;
                ASSERT_EQ(game.linesSoFar(), lines) << "a line at " << now;
            }
            const std::uint64_t shown = game.backend.lastDrawList().signature;
            // The rebuild gives the list to compare with and also uses up the marks, so a build in
            // the next frame means that something new was marked.
            runtime.markPictureChanged();
            ASSERT_EQ(runtime.drawList().signature, shown) << "a change unmarked at " << now;
            // The small margin keeps a due time that falls right on the next frame from passing as
            // quiet through rounding.
            quietPromised = game.host.secondsUntilDue() > kStep + 1e-4;
        }
    }
}

TEST(PictureMarks, AnIdleStretchBuildsNoDrawList) {
    ScriptedGame menu("Menu", "at 1 click Info Close\n", {});
    Runtime& runtime = menu.host.runtime();
    ASSERT_TRUE(menu.host.boot());
    while (runtime.clock().now() < 20) ASSERT_TRUE(menu.host.frame());
    // By 20 s the click at 1 s and all that followed from it are over, so the next 30 s are the
    // menu at rest.
    const auto builds = runtime.drawListsBuilt();
    const auto frames = menu.backend.framesRendered();
    while (runtime.clock().now() < 50) ASSERT_TRUE(menu.host.frame());
    EXPECT_EQ(runtime.drawListsBuilt(), builds) << "the menu at rest";
    EXPECT_EQ(menu.backend.framesRendered(), frames + 30 * 60) << "the frames ran all the same";
    EXPECT_TRUE(std::isinf(menu.host.secondsUntilDue())) << "nothing but input is awaited";
}

TEST(PictureMarks, ThePlayTimeBuildsOneListForEachStepOfItsRing) {
    ScriptedGame globe("Menu", "at 2 click Play Button\n", {});
    Runtime& runtime = globe.host.runtime();
    ASSERT_TRUE(globe.host.boot());
    while (runtime.clock().now() < 20) ASSERT_TRUE(globe.host.frame());
    // At 20 s the menu has been left, and the play time lasts until after 302 s, so the ring is
    // all that changes the picture: one list a second, 30 in all.
    const auto builds = runtime.drawListsBuilt();
    const auto worldWalks = runtime.worldWalks();
    while (runtime.clock().now() < 50) ASSERT_TRUE(globe.host.frame());
    EXPECT_EQ(runtime.drawListsBuilt(), builds + 30);
    EXPECT_EQ(runtime.worldWalks(), worldWalks) << "the ring is the interface's: the world is kept";
    EXPECT_GT(globe.host.secondsUntilDue(), 0.5) << "the next step is a second away";
}

// Drives a game as the desktop does: frames a step apart while something
// runs, else a sleep until the next frame is due, or with `smooth` wanted.
class SleepingDriver {
  public:
    // The backend now asks this driver for its frame times, through a callback that holds the
    // driver's address. The driver therefore must not be copied and has to live as long as the
    // game runs frames. No frame is shorter than one step.
    SleepingDriver(ScriptedGame& game, bool smooth) : game_(game), smooth_(smooth) {
        game_.backend.nextSleep = [this] { return std::max(kStep, until()); };
    }
    SleepingDriver(const SleepingDriver&) = delete;
    SleepingDriver& operator=(const SleepingDriver&) = delete;

    bool frame() {
        // Only a wait longer than a step is a sleep. It has to be allowed before the frame, or the
        // runtime would cut it to the longest frame.
        if (until() > kStep) game_.host.runtime().allowLongFrame();
        return game_.host.frame();
    }
    // Frames from now until `time`.
    std::uint64_t framesUntil(double time) {
        Runtime& runtime = game_.host.runtime();
        const auto before = runtime.clock().frame();
        // Ends with the first frame that reaches the time, which after a sleep may lie past it, or
        // when the host has no more frames to run.
        while (runtime.clock().now() < time - 1e-9 && frame()) {
        }
        return runtime.clock().frame() - before;
    }

  private:
    // The smooth driver asks when a frame is wanted, which comes less often than work is due while
    // only the spinner turns.
    double until() const {
        return smooth_ ? game_.host.secondsUntilFrameWanted() : game_.host.secondsUntilDue();
    }

    ScriptedGame& game_;
    bool smooth_;
};

// As the desktop drives it: the ring's step is one frame, not two.
TEST(PictureMarks, ThePlayTimeSleepsASecondBetweenTheStepsOfItsRing) {
    // A frame time of 0 leaves the length of a frame to the backend, and so to the driver's
    // sleeps.
    ScriptedGame globe("Menu", "at 2 click Play Button\n", {}, 0);
    Runtime& runtime = globe.host.runtime();
    SleepingDriver driver(globe, false);
    ASSERT_TRUE(globe.host.boot());
    while (runtime.clock().now() < 20) ASSERT_TRUE(driver.frame());
    const auto frames = runtime.clock().frame();
    const auto builds = runtime.drawListsBuilt();
    while (runtime.clock().now() < 50) ASSERT_TRUE(driver.frame());
    // A sleep that ended just short of the ring's step would need another frame to reach it, and
    // the count would go above 30.
    EXPECT_EQ(runtime.clock().frame() - frames, 30u);
    EXPECT_EQ(runtime.drawListsBuilt() - builds, 30u);
}

TEST(PictureMarks, TheRevealWalksTheWorldOnlyWhileTheCameraMoves) {
    ScriptedGame globe("Menu", "at 2 click Play Button\nat 305 tap 640 360\n", {});
    Runtime& runtime = globe.host.runtime();
    ASSERT_TRUE(globe.host.boot());
    // Runs on to the first time, then counts the lists built and the walks of the world up to the
    // second. The clock only goes forward, so the calls must come in order of time.
    const auto walksFrom = [&](double from, double to) {
        while (runtime.clock().now() < from) EXPECT_TRUE(globe.host.frame());
        const auto builds = runtime.drawListsBuilt(), walks = runtime.worldWalks();
        while (runtime.clock().now() < to) EXPECT_TRUE(globe.host.frame());
        return std::pair{runtime.drawListsBuilt() - builds, runtime.worldWalks() - walks};
    };
    // The tap at 305 puts stage 2 at about 315, so this stretch lies before the camera's move. Its
    // 8 s hold 480 frames, of which more than 400 must build a list.
    const auto [tileBuilds, tileWalks] = walksFrom(306, 314);
    EXPECT_GT(tileBuilds, 400u) << "the tiles and the spinner change every frame";
    EXPECT_EQ(tileWalks, 0u);
    // The move starts at about 315 and lasts some two seconds, so this second lies within it.
    const auto [zoomBuilds, zoomWalks] = walksFrom(316, 317);
    EXPECT_EQ(zoomWalks, zoomBuilds) << "the camera moves the world";
}

// As the desktop drives a reveal: frames a step apart at the most, else a
// sleep until the next frame is wanted. While the spinner alone turns, a frame
// comes when its edge has moved about a pixel, 30 a second at the least, and
// the round happens as in one woken whenever anything is due, nothing later.
TEST(SmoothFrames, WhileOnlyTheSpinnerTurnsAFrameComesForAPixelOfItsTurn) {
    const auto spinnerTurn = [](Runtime& runtime) {
        float degrees = 0;
        runtime.forEachObject([&](GameObject& o) {
            if (o.name() == "Spinner") degrees = o.localRotationZ();
        });
        return degrees;
    };
    struct Case {
        ScreenSize screen;
        // The rate follows the size of the screen between two limits: 38.4 at a height of 1080
        // would be 25.6 at 720, which is raised to 30, and 76.8 at 2160, which is held at 60.
        double framesPerSecond;
    };
    for (const Case c : {Case{{1280, 720}, 30}, Case{{720, 1280}, 30}, Case{{1920, 1080}, 38.4},
                         Case{{3840, 2160}, 60}}) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        const char* script = "at 2 click Play Button\nat 305 tap 640 360\n";
        // Both games play the same script on the same screen. The one woken whenever anything is
        // due is the measure for the one woken when a frame is wanted.
        ScriptedGame dueGame("Menu", script, {}, 0), wantedGame("Menu", script, {}, 0);
        SleepingDriver due(dueGame, false), wanted(wantedGame, true);
        for (auto [game, driver] : {std::pair{&dueGame, &due}, std::pair{&wantedGame, &wanted}}) {
            game->backend.setScreen(c.screen);
            ASSERT_TRUE(game->host.boot());
            // By 318 s the camera's move after stage 2 is over, and the next stage comes only at
            // about 325, so the spinner turns undisturbed up to 324.
            driver->framesUntil(318);
        }
        EXPECT_NEAR(static_cast<double>(due.framesUntil(324)), 6 * 60, 3);
        // Other things due (the tiles' sounds) add a few.
        EXPECT_NEAR(static_cast<double>(wanted.framesUntil(324)), 6 * c.framesPerSecond, 10);
        // Runs past stage 4 at about 335 s, so that the traces compared below reach beyond the
        // answer.
        due.framesUntil(345);
        wanted.framesUntil(345);
        Runtime& dueRuntime = dueGame.host.runtime();
        Runtime& wantedRuntime = wantedGame.host.runtime();
        // The two clocks can stop at slightly different times, because the last frames differ in
        // length. At 40 degrees a second, 0.01 s between them accounts for 0.4 degrees.
        const double later = wantedRuntime.clock().now() - dueRuntime.clock().now();
        EXPECT_NEAR(spinnerTurn(wantedRuntime) - spinnerTurn(dueRuntime),
                    rotate::kDegreesPerSecond * later, 0.05);
        const auto& expected = dueGame.output.traces;
        const auto& seen = wantedGame.output.traces;
        // The texts must agree in number and order first, because the loop below pairs the traces
        // by index.
        ASSERT_EQ(wantedGame.output.traceTexts(), dueGame.output.traceTexts());
        // Frames that land on their due times are never later than steady
        // ones: the tiles' waits that last no whole number of frames come sooner.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_LE(seen[i].time, expected[i].time + 1e-4) << expected[i].text;
    }
}

}  // namespace
}  // namespace flagtable
