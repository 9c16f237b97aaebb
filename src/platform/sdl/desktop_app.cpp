#include "platform/sdl/desktop_app.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <variant>

#include "platform/headless/runner.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_backend.h"

namespace flagtable {
namespace {

constexpr double kStampTolerance = 1e-9;

class StreamOutput : public RuntimeOutput {
  public:
    StreamOutput(std::ostream& out, bool traceOn) : out_(out), trace_(traceOn) {}
    void log(double time, std::string_view text) override { line(time, "log ", text); }
    void trace(double time, std::string_view text) override {
        if (trace_) line(time, "", text);
    }

  private:
    void line(double time, std::string_view kind, std::string_view text) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", time);
        out_ << stamp << kind << text << '\n';
    }
    std::ostream& out_;
    bool trace_;
};

struct DesktopOptions {
    ScreenSize window{1280, 720};
    bool fullscreen = false;
    std::optional<std::string> screenshot;
    std::optional<double> at;
    bool timed = false;     // --seconds given: quit after that much game time
    bool language = false;  // --language given: it replaces the system's
    RunnerOptions runner;
};

std::optional<ScreenSize> parseSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data(), text.data() + x, w).ptr != text.data() + x ||
        std::from_chars(text.data() + x + 1, end, h).ptr != end || w <= 0 || h <= 0)
        return std::nullopt;
    return ScreenSize{w, h};
}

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
            const std::string& v = args[++i];
            if (arg == "--window") {
                const auto size = parseSize(v);
                if (!size) return arg + ": expected WIDTHxHEIGHT";
                options.window = *size;
            } else if (arg == "--screenshot") {
                options.screenshot = v;
            } else {
                double seconds = 0;
                const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
                if (ec != std::errc() || end != v.data() + v.size() || seconds < 0)
                    return arg + ": expected seconds";
                options.at = seconds;
            }
        } else {
            if (arg == "--seconds") options.timed = true;
            if (arg == "--language") options.language = true;
            rest.push_back(arg);
        }
    }
    if (options.screenshot.has_value() != options.at.has_value())
        return "--screenshot FILE and --at SECONDS go together";
    auto runner = parseRunnerOptions(rest);
    if (auto* error = std::get_if<std::string>(&runner)) return *error;
    options.runner = std::get<RunnerOptions>(std::move(runner));
    return options;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
    const auto launched = std::chrono::steady_clock::now();
    auto parsed = parseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        err << "flagtable: " << *error << '\n' << runnerUsage() << desktopUsage();
        return 2;
    }
    const DesktopOptions& options = std::get<DesktopOptions>(parsed);
    const RunnerOptions& runnerOptions = options.runner;
    const char* noDisplay =
        "flagtable: no display; run it headless (flagtable --headless --help) or under Xvfb "
        "(xvfb-run -a ./play)";
    if (!displayAvailable()) {
        err << noDisplay << '\n';
        return 1;
    }

    std::vector<ScriptAction> actions;
    if (runnerOptions.script) {
        std::ifstream in(*runnerOptions.script, std::ios::binary);
        if (!in) {
            err << "cannot read the script " << runnerOptions.script->string() << '\n';
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto script = parseScript(text.str());
        if (auto* error = std::get_if<std::string>(&script)) {
            err << *error << '\n';
            return 2;
        }
        actions = std::get<std::vector<ScriptAction>>(std::move(script));
    }
    if (!scenes.find(runnerOptions.startScene)) {
        err << "no scene named " << runnerOptions.startScene << '\n';
        return 2;
    }

    const bool screenshot = options.screenshot.has_value();
    SdlConfig config;
    config.window = options.window;
    config.fullscreen = options.fullscreen;
    config.hidden = screenshot;
    config.vsync = !screenshot;
    config.assetRoot = Resources::defaultAssetRoot();
    std::string error;
    auto backend = SdlBackend::create(config, error);
    if (!backend) {
        err << noDisplay << " (" << error << ")\n";
        return 1;
    }

    if (options.language) backend->setLanguageOverride(runnerOptions.systemLanguage);

    StreamOutput output(out, runnerOptions.trace);
    const auto folder = runnerOptions.prefsFolder.value_or(Preferences::defaultFolder());
    Preferences prefs(folder / Preferences::kFileName,
                      [&](std::string_view t) { output.log(0, t); });
    applyPreferenceSettings(prefs, runnerOptions);
    RuntimeOptions runtimeOptions;
    runtimeOptions.seed = runnerOptions.seed;
    // A screenshot steps a fixed frame time so that its moment is exact.
    if (screenshot) runtimeOptions.fixedFrameTime = 1.0 / runnerOptions.fps;
    Runtime runtime(*backend, prefs, scenes, output, runtimeOptions);

    std::size_t next = 0;
    std::size_t nextTap = 0;
    runtime.setInputHook([&] {
        for (; next < actions.size() && actions[next].at <= runtime.clock().now() + kStampTolerance;
             ++next) {
            const auto kind = actions[next].kind;
            if (kind != ScriptAction::Kind::Tap && kind != ScriptAction::Kind::Dump)
                applyScriptAction(runtime, actions[next], err);
        }
    });
    // A tap is queued before the frame whose time reaches it, as the headless runner does.
    const auto queueTaps = [&](double frameTime) {
        for (; nextTap < actions.size() && actions[nextTap].at <= frameTime + kStampTolerance;
             ++nextTap) {
            if (actions[nextTap].kind == ScriptAction::Kind::Tap)
                backend->queueTap(actions[nextTap].point);
        }
    };

    runtime.boot(runnerOptions.startScene);
    if (screenshot) {
        backend->setDrawing(false);
        const auto frames =
            static_cast<std::uint64_t>(std::ceil(*options.at * runnerOptions.fps - 1e-9));
        for (std::uint64_t frame = 1; frame <= frames && !runtime.quitRequested(); ++frame) {
            queueTaps(static_cast<double>(frame) / runnerOptions.fps);
            runtime.runFrame();
        }
        if (!backend->saveScreenshot(runtime, *options.screenshot, error)) {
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
    while (!runtime.quitRequested()) {
        if (options.timed && runtime.clock().now() >= runnerOptions.seconds - kStampTolerance)
            break;
        queueTaps(runtime.clock().now() + 1.0 / 60);
        const auto drawnBefore = backend->framesDrawn();
        const double cpuBefore = threadCpuMs();
        runtime.runFrame();
        if (backend->framesDrawn() != drawnBefore) {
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
            backend->pace();
        }
    }
    if (options.timed) {
        // The median of every drawn frame, and of those in the last ten seconds.
        const auto median = [&](double from) {
            std::vector<double> ms;
            for (const auto& [time, cpu] : drawnFrameCpuMs) {
                if (time >= from) ms.push_back(cpu);
            }
            if (ms.empty()) return 0.0;
            std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
            return ms[ms.size() / 2];
        };
        char figures[240] = "";
        if (firstShownMs) {
            std::snprintf(figures, sizeof figures,
                          "; first picture %.0f ms after start; drawn frames' CPU median %.2f ms, "
                          "in the last 10 s %.2f ms",
                          *firstShownMs, median(0), median(runtime.clock().now() - 10));
        }
        err << "flagtable: " << runtime.clock().frame() << " frames, " << backend->framesDrawn()
            << " drawn (" << backend->rendererName() << ")" << figures << '\n';
    }
    return 0;
}

}  // namespace flagtable
