#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_host.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

namespace flagtable::testing {

// Collects the runtime's log and trace lines with their frame times.
class CapturedOutput : public HostOutput {
  public:
    struct Line {
        double time;
        std::string text;
    };
    void log(double time, std::string_view text) override {
        logs.push_back({time, std::string(text)});
    }
    void trace(double time, std::string_view text) override {
        traces.push_back({time, std::string(text)});
    }
    void dump(double time, std::string_view text) override {
        dumps.push_back({time, std::string(text)});
    }
    void problem(std::string_view text) override { problems.emplace_back(text); }
    std::vector<std::string> logTexts() const;
    std::vector<std::string> traceTexts() const;
    bool hasLog(std::string_view text) const;

    std::vector<Line> logs;
    std::vector<Line> traces;
    std::vector<Line> dumps;
    std::vector<std::string> problems;
};

// A headless app host at a fixed 60 fps over scenes that the test builds, with
// its settings in memory.
class TestRuntime {
  public:
    using Builder = std::function<void(Scene&)>;
    // Assets come from `assetRoot`, or the shipped ones when it is empty.
    explicit TestRuntime(std::vector<std::pair<std::string, Builder>> scenes, double fps = 60,
                         std::filesystem::path assetRoot = {});
    // One scene named "Test".
    explicit TestRuntime(Builder scene, double fps = 60);
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;

    void boot(const std::string& name = "");
    void frames(int count);
    // Runs frames until the clock has advanced by at least `seconds`.
    void runFor(double seconds);
    // Runs frames until `done` holds, at most `limit`; past it the test fails
    // (by an exception naming `what`) instead of hanging. Returns the frames run.
    int framesUntil(const std::function<bool()>& done, int limit, std::string_view what);
    // The object of that name or path, active or not; a test fails when there is none.
    GameObject& object(std::string_view nameOrPath) const;
    template <class T>
    T& component(std::string_view nameOrPath) const {
        if (T* found = object(nameOrPath).getComponent<T>()) return *found;
        throw std::runtime_error("the object " + std::string(nameOrPath) +
                                 " has no such component");
    }
    double now() const { return runtime->clock().now(); }
    std::uint64_t frame() const { return runtime->clock().frame(); }

    HeadlessBackend backend;
    CapturedOutput output;

  private:
    std::string first_;
    AppHost host_;

  public:
    Preferences& prefs;
    Runtime* const runtime;
};

}  // namespace flagtable::testing
