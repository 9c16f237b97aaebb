// The browser app: the page calls main after the start tap with its address's
// query string; main boots the scene table and hands the frames to the page's
// animation frames. Everything lives in statics, since main returns while the
// page goes on. While the game waits (the play time's clock ticks once a
// second), the animation frames it does not want are let pass, and over
// longer waits none are asked for until a timer or a wake from the page.

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/app_host.h"
#include "platform/object_dump.h"
#include "platform/web/page_query.h"
#include "platform/web/web_backend.h"
#include "scenes/scene_table.h"

namespace {

// Real work one animation frame may spend on fast frames: a 60 Hz frame's share.
constexpr double kFastBudgetMs = 12;
// Log lines the test hook keeps.
constexpr int kHookLines = 4000;

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, ft_mark_booted, (), { document.body.dataset.booted = '1'; });
EM_JS(void, ft_show_problem, (const char* text), {
    const note = document.createElement('p');
    note.id = 'launch-problem';
    note.textContent = 'Address options ignored: ' + UTF8ToString(text);
    note.style.cssText = 'position:fixed;left:0;right:0;bottom:0;margin:0;padding:.5rem;z-index:4;' +
        'font:1rem sans-serif;color:#fff;background:#a01818;pointer-events:none';
    document.body.appendChild(note);
});
// The read-only hook a test polls: the runner's lines, the simulated time, the work per frame.
EM_JS(void, ft_install_hook, (int keep), {
    flagtableWeb.test = {
        lines: [], time: 0, frames: 0, workMs: [], firstFrameAt: 0,
        dump() { return UTF8ToString(_flagtable_dump()).split('\n').filter((l) => l); },
        add(text) {
            for (const line of text.split('\n')) if (line) this.lines.push(line);
            if (this.lines.length > keep) this.lines.splice(0, this.lines.length - keep);
        },
    };
});
EM_JS(void, ft_hook_lines, (const char* text), { flagtableWeb.test.add(UTF8ToString(text)); });
EM_JS(void, ft_hook_frame, (double time, int frames, double workMs), {
    const hook = flagtableWeb.test;
    if (!hook.firstFrameAt) hook.firstFrameAt = performance.now();
    hook.time = time;
    hook.frames += frames;
    hook.workMs.push({ t: time, ms: workMs, at: performance.now() });
    if (hook.workMs.length > 600) hook.workMs.shift();
});
// clang-format on

// The runner's lines, to the console and, for a scripted launch, to the hook.
class PageOutput : public flagtable::HostOutput {
  public:
    PageOutput(bool hooked, bool traceOn) : hooked_(hooked), format_(text_, std::cerr, traceOn) {}
    void log(double time, std::string_view text) override {
        format_.log(time, text);
        flush();
    }
    void trace(double time, std::string_view text) override {
        format_.trace(time, text);
        flush();
    }
    void dump(double time, std::string_view text) override {
        format_.dump(time, text);
        flush();
    }
    void problem(std::string_view text) override { std::cerr << text << '\n'; }

  private:
    void flush() {
        const std::string lines = text_.str();
        text_.str({});
        std::cout << lines;
        if (hooked_) ft_hook_lines(lines.c_str());
    }
    bool hooked_;
    std::ostringstream text_;
    flagtable::StreamOutput format_;
};

flagtable::WebBackend& backend() {
    static flagtable::WebBackend instance;
    return instance;
}

struct App {
    flagtable::PageLaunch launch;
    PageOutput output;
    flagtable::AppHost host;
    App(flagtable::PageLaunch l, flagtable::SceneTable scenes)
        : launch(std::move(l)),
          output(launch.scripted, launch.trace),
          host(backend(), std::move(scenes), output, launch.host) {}
};

std::unique_ptr<App> app;

bool fastNow() {
    return app->host.runtime().clock().now() < app->launch.fastUntil;
}

// A scripted page with a fixed frame time runs a game frame in every animation frame.
bool paced() {
    return app->host.runtime().clock().fixedStep() == 0;
}

EM_BOOL frame(double timestampMs, void*);

// Whether the page is asking for animation frames, the timer that will ask
// again, and whether the game has ended (then nothing asks again).
bool asking = false;
long resumeTimer = 0;
bool ended = false;

void askForFrames(void* = nullptr) {
    resumeTimer = 0;
    if (asking || ended) return;
    asking = true;
    emscripten_request_animation_frame_loop(frame, nullptr);
}

void wakeUp() {
    if (resumeTimer) emscripten_clear_timeout(std::exchange(resumeTimer, 0));
    askForFrames();
}

// After an animation frame: whether to be given the next one.
EM_BOOL askAgain(double timestampMs) {
    if (!paced()) return EM_TRUE;
    const std::optional<double> pause = backend().pacer().pauseMs(timestampMs);
    if (!pause) return EM_TRUE;
    asking = false;
    if (std::isfinite(*pause)) resumeTimer = emscripten_set_timeout(askForFrames, *pause, nullptr);
    return EM_FALSE;
}

// Runs the game's frames of one animation frame; false once the game ends.
bool runFrames() {
    const double start = emscripten_get_now();
    int frames = 0;
    bool going = true;
    if (fastNow()) {
        backend().setPresenting(false);
        while (going && fastNow() && emscripten_get_now() - start < kFastBudgetMs) {
            going = app->host.frame();
            ++frames;
        }
        backend().setPresenting(true);
        if (backend().wantsDrawList()) backend().render(app->host.runtime().drawList());
    } else {
        going = app->host.frame();
        frames = 1;
    }
    if (app->launch.scripted)
        ft_hook_frame(app->host.runtime().clock().now(), frames, emscripten_get_now() - start);
    return going;
}

EM_BOOL frame(double timestampMs, void*) {
    flagtable::WebBackend& web = backend();
    flagtable::FramePacer& pacer = web.pacer();
    if (paced() && !pacer.due(timestampMs)) return askAgain(timestampMs);
    if (!web.beginFrame(timestampMs)) return EM_TRUE;
    // The frames let pass were waited through, as a sleeping desktop waits.
    if (pacer.framesWentBy()) app->host.runtime().allowLongFrame();
    if (!runFrames()) {
        ended = true;
        return EM_FALSE;
    }
    if (paced()) pacer.ran(timestampMs, web.busy() ? 0 : app->host.secondsUntilFrameWanted());
    return askAgain(timestampMs);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* flagtable_dump() {
    static std::string text;
    text.clear();
    for (const std::string& line : flagtable::dumpObjects(app->host.runtime())) text += line + '\n';
    return text.c_str();
}

int main(int argc, char** argv) {
    flagtable::SceneTable scenes = flagtable::buildSceneTable();
    auto parsed = flagtable::parsePageQuery(argc > 1 ? argv[1] : "", scenes);
    flagtable::PageLaunch launch;
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "flagtable: address options ignored: " << *error << '\n';
        ft_show_problem(error->c_str());
    } else {
        launch = std::get<flagtable::PageLaunch>(std::move(parsed));
    }
    if (launch.scripted) ft_install_hook(kHookLines);
    app = std::make_unique<App>(std::move(launch), std::move(scenes));
    app->host.boot();
    ft_mark_booted();
    backend().setWakeHandler(wakeUp);
    askForFrames();
    return 0;
}
