/*
 * Runs the windowed program from its arguments to its exit code. Options this layer knows are
 * taken out of the list and the rest go to the runner's parser, whose result shapes the host
 * options; then the backend, the output and the app host are made, in that order because the host
 * uses the other two. After boot the run either steps a counted number of frames undrawn and saves
 * one picture, or loops over frames with a pause between them, gathering figures when timed. Bad
 * options exit with 2; a missing display, a failed screenshot or refused actions exit with 1.
 */
#include "platform/sdl/desktop_app.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <variant>

#include "platform/app_host.h"
#include "platform/launch_options.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/sdl/freed_memory.h"
#include "platform/sdl/sdl_backend.h"

namespace flagtable {
namespace {

// Lets a clock that stands a rounding error short of the asked seconds count as there; otherwise
// one more frame would run.
constexpr double kStampTolerance = 1e-9;

struct DesktopOptions {
    ScreenSize window{1280, 720};
    bool fullscreen = false;
    std::optional<std::string> screenshot;
    std::optional<double> at;
    bool timed = false;     // --seconds given: quit after that much game time
    bool language = false;  // --language given: it replaces the system's
    RunnerOptions runner;
};

// Gives the options, or the text of the first error met.
std::variant<DesktopOptions, std::string> parseOptions(const std::vector<std::string>& args) {
    DesktopOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--window" || arg == "--screenshot" || arg == "--at") {
            if (!hasValue) return arg + ": needs a value";
            // The next argument is the value whatever it looks like: "--screenshot --at 5" names
            // the file "--at" and leaves 5 to the runner's parser.
            const std::string& v = args[++i];
            if (arg == "--window") {
                const auto size = parseScreenSize(v);
                if (!size)
                    return arg + ": expected WIDTHxHEIGHT, each from 1 to " +
                           std::to_string(kMaxScreenSide);
                options.window = *size;
            } else if (arg == "--screenshot") {
                options.screenshot = v;
            } else {
                const auto seconds = parseExactNumber<double>(v);
                if (!seconds || *seconds < 0 || *seconds > kMaxRunSeconds)
                    return arg + ": expected seconds from 0 to " + std::to_string(kMaxRunSeconds);
                options.at = *seconds;
            }
        } else {
            // These two stay in the list, since the runner's parser reads their values; kept here
            // is only that they were given, which the parsed value alone would not tell.
            if (arg == "--seconds") options.timed = true;
            if (arg == "--language") options.language = true;
            rest.push_back(arg);
        }
    }
    // Both or neither: runDesktop reads `at` without a check whenever a screenshot is asked for.
    if (options.screenshot.has_value() != options.at.has_value())
        return "--screenshot FILE and --at SECONDS go together";
    auto runner = parseRunnerOptions(rest);
    if (auto* error = std::get_if<std::string>(&runner)) return *error;
    options.runner = std::get<RunnerOptions>(std::move(runner));
    return options;
}

// CPU time of the calling thread alone, so neither waiting nor work on other threads counts. 2 s
// and 500,000 ns give 2000.5.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Looks only at the environment, where an empty variable counts as unset; whether a window can
// really be opened shows when the backend is made. SDL_VIDEODRIVER is in the list because it can
// pick an SDL driver that needs no display server.
bool displayAvailable() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value) return true;
    }
    return false;
}

}  // namespace

std::string desktopUsage() {
    return "       flagtable [--fullscreen] [--window WxH] [--seconds S] [--seed N] [--prefs DIR]\n"
           "                 [--set KEY=VALUE]... [--start-scene NAME] [--script FILE] [--trace]\n"
           "                 [--language NAME] [--screenshot FILE --at SECONDS [--fps F]]\n";
}

int runDesktop(const std::vector<std::string>& args, const SceneTable& scenes, std::ostream& out,
               std::ostream& err) {
    // Taken before anything else, so that the first picture's figure includes parsing and opening
    // the window.
    const auto launched = std::chrono::steady_clock::now();
    keepFreedMemoryForReuse();
    auto parsed = parseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        err << "flagtable: " << *error << '\n' << runnerUsage() << desktopUsage();
        return 2;
    }
    // This reference and the next point into `parsed`, which must stay unchanged until the
    // function returns.
    const DesktopOptions& options = std::get<DesktopOptions>(parsed);
    const RunnerOptions& runnerOptions = options.runner;
    const char* noDisplay =
        "flagtable: no display; run it headless (flagtable --headless --help) or under Xvfb "
        "(xvfb-run -a ./play)";
    if (!displayAvailable()) {
        err << noDisplay << '\n';
        return 1;
    }

    auto host = hostOptions(runnerOptions, scenes);
    if (auto* error = std::get_if<std::string>(&host)) {
        err << *error << '\n';
        return 2;
    }

    // A screenshot's window stays hidden, and vsync is off because its frames follow a fixed step,
    // not the display's refresh.
    const bool screenshot = options.screenshot.has_value();
    SdlConfig config;
    config.window = options.window;
    config.fullscreen = options.fullscreen;
    config.hidden = screenshot;
    config.vsync = !screenshot;
    config.movieOpensInBackground = !screenshot;
    // A start scene the table does not hold leaves the opening movie at its default.
    if (const SceneDefinition* first = scenes.find(std::get<HostOptions>(host).startScene))
        config.openingMovie = first->openingMovie;
    std::string error;
    auto backend = SdlBackend::create(config, error);
    if (!backend) {
        err << noDisplay << " (" << error << ")\n";
        return 1;
    }

    // Set before the app host exists, so that boot already runs with the asked language.
    if (options.language) backend->setLanguageOverride(runnerOptions.systemLanguage);

    // A screenshot steps a fixed frame time so that its moment is exact.
    if (screenshot) std::get<HostOptions>(host).fixedFrameTime = 1.0 / runnerOptions.fps;
    StreamOutput output(out, err, runnerOptions.trace);
    // `host` is moved from here and must not be read again. Declared after `backend` and `output`,
    // `app` is destroyed before them.
    AppHost app(*backend, scenes, output, std::get<HostOptions>(std::move(host)));
    Runtime& runtime = app.runtime();
    app.boot();
    if (screenshot) {
        // Game time must pass through every step, but only the last state is pictured, so nothing
        // is drawn on the way.
        backend->setDrawing(false);
        // Rounds up, so that the picture is not taken before the asked moment: 1.01 s at 30 fps is
        // 30.3, so 31 frames. The small subtraction keeps rounding errors from adding a frame:
        // 0.07 * 100 comes out just above 7 and would otherwise give 8. At 0 seconds no frame is
        // stepped.
        const auto frames =
            static_cast<std::uint64_t>(std::ceil(*options.at * runnerOptions.fps - 1e-9));
        // If the app ends sooner the loop stops, and the picture shows the state reached by then.
        for (std::uint64_t frame = 1; frame <= frames && app.frame(); ++frame) {
        }
        if (!backend->saveScreenshot(app.runtime(), *options.screenshot, error)) {
            err << "flagtable: cannot write the screenshot " << *options.screenshot << ": " << error
                << '\n';
            return 1;
        }
        return 0;
    }
    // Figures for a timed run: when the first picture was shown, and the CPU
    // time of the frames that drew one (game time, milliseconds).
    std::optional<double> firstShownMs;
    std::vector<std::pair<double, double>> drawnFrameCpuMs;
    for (bool running = true; running;) {
        // Tested before the frame, so a clock already at the limit runs no further one.
        if (options.timed && runtime.clock().now() >= runnerOptions.seconds - kStampTolerance)
            break;
        // A frame may pass without drawing; a change in this count tells whether it drew. Undrawn
        // frames are left out of the figures, where they would pull the median down.
        const auto drawnBefore = backend->framesDrawn();
        // The thread's CPU clock is a system call: read only for a timed run's figures.
        const double cpuBefore = options.timed ? threadCpuMs() : 0;
        running = app.frame();
        if (backend->framesDrawn() != drawnBefore) {
            if (options.timed)
                drawnFrameCpuMs.emplace_back(runtime.clock().now(), threadCpuMs() - cpuBefore);
            if (!firstShownMs) {
                firstShownMs = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - launched)
                                   .count();
            }
        }
        if (backend->minimized()) {
            backend->waitWhileMinimized();
        } else {
            // A timed run ends on time even when nothing else is due.
            const double left =
                options.timed ? runnerOptions.seconds - runtime.clock().now() : kNeverDue;
            // Waits for the nearer of the two: with 0.3 s of a timed run left and the next frame
            // wanted in 2 s, pace is given 0.3.
            if (backend->pace(std::min(app.secondsUntilFrameWanted(), left)))
                runtime.allowLongFrame();
        }
    }
    if (options.timed) {
        // The median of every drawn frame, and of those in the last ten seconds.
        const auto median = [&](double from) {
            std::vector<double> ms;
            for (const auto& [time, cpu] : drawnFrameCpuMs) {
                if (time >= from) ms.push_back(cpu);
            }
            // No frame was drawn in the span, as can happen when the last ten seconds stood still.
            if (ms.empty()) return 0.0;
            // Only the middle element has to be in its place, so a full sort is not needed. An
            // even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
            std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
            return ms[ms.size() / 2];
        };
        char figures[240] = "";
        if (firstShownMs) {
            // In a run shorter than 10 s the second limit falls below zero, so both medians cover
            // the same frames.
            std::snprintf(figures, sizeof figures,
                          "; first picture %.0f ms after start; drawn frames' CPU median %.2f ms, "
                          "in the last 10 s %.2f ms",
                          *firstShownMs, median(0), median(runtime.clock().now() - 10));
        }
        err << "flagtable: " << runtime.clock().frame() << " frames, " << backend->framesDrawn()
            << " drawn (" << backend->rendererName() << ")" << figures << '\n';
    }
    return app.refusedActions() ? 1 : 0;
}

}  // namespace flagtable
