/*
 * Times single frames of a synthetic scene on the headless backend. The scene's builder puts a
 * TaskHost on the root and a Spinner on each child, so a frame mixes per-frame updates with
 * coroutine tasks. One frame runs before the loop, which keeps first-frame work out of the
 * figures.
 */
#include <benchmark/benchmark.h>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

// A per-frame component with a little work, as the game's are.
class Spinner : public Behaviour {
protected:
    void update() override { gameObject().rotateZ(40 * runtime().deltaTime()); }
};

class TaskHost : public Behaviour {
protected:
    void start() override {
        // Odd i starts everyFrame and even i everySecond, so 0 to 199 gives 100 tasks of each
        // kind.
        for (int i = 0; i < 200; ++i) startTask(i % 2 ? everyFrame() : everySecond());
    }

private:
    Task everyFrame() {
        for (;;) co_await nextFrame();
    }
    Task everySecond() {
        for (;;) co_await seconds(1);
    }
};

// An idle scene: 500 objects with one per-frame component each and 200 tasks.
void IdleSceneFrame(benchmark::State& state) {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    SceneTable scenes;
    scenes.add({0, "Idle", [](Scene& s) {
                    GameObject& root = s.createRoot("root");
                    root.addComponent<TaskHost>();
                    for (int i = 0; i < 500; ++i) root.createChild(std::string("o").append(std::to_string(i))).addComponent<Spinner>();
                }});
    RuntimeOptions options;
    options.fixedFrameTime = backend.frameTime();
    Runtime runtime(backend, prefs, scenes, output, options);
    runtime.boot("Idle");
    runtime.runFrame();
    for (auto _ : state) runtime.runFrame();
    state.SetItemsProcessed(state.iterations());
    // Neither task body ends, so this count, taken after the loop, shows whether the 200 are still
    // running.
    state.counters["tasks"] = static_cast<double>(runtime.tasks().runningCount());
}
BENCHMARK(IdleSceneFrame);

}  // namespace
}  // namespace flagtable
