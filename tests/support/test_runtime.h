#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

namespace flagtable::testing {

// Collects the runtime's log and trace lines with their frame times.
class CapturedOutput : public RuntimeOutput {
public:
    struct Line {
        double time;
        std::string text;
    };
    void log(double time, std::string_view text) override { logs.push_back({time, std::string(text)}); }
    void trace(double time, std::string_view text) override {
        traces.push_back({time, std::string(text)});
    }
    std::vector<std::string> logTexts() const;
    std::vector<std::string> traceTexts() const;
    bool hasLog(std::string_view text) const;

    std::vector<Line> logs;
    std::vector<Line> traces;
};

// A headless runtime at a fixed 60 fps over scenes that the test builds.
class TestRuntime {
public:
    using Builder = std::function<void(Scene&)>;
    explicit TestRuntime(std::vector<std::pair<std::string, Builder>> scenes, double fps = 60);
    // One scene named "Test".
    explicit TestRuntime(Builder scene, double fps = 60);

    void boot(const std::string& name = "");
    void frames(int count);
    // Runs frames until the clock has advanced by at least `seconds`.
    void runFor(double seconds);
    double now() const { return runtime->clock().now(); }
    std::uint64_t frame() const { return runtime->clock().frame(); }

    HeadlessBackend backend;
    Preferences prefs;
    CapturedOutput output;
    std::unique_ptr<Runtime> runtime;

private:
    std::string first_;
};

}  // namespace flagtable::testing
