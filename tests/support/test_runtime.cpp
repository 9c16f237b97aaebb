/*
 * Runs a headless app host for tests over scenes they build in code. The constructor turns the
 * builders into a scene table, boot starts one of the scenes, and the stepping methods advance the
 * clock by running host frames. Log and trace lines gather in output for the test to inspect. An
 * object that is not found or a condition not reached in time ends in an exception, which fails
 * the test.
 */
#include "support/test_runtime.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/script.h"

namespace flagtable::testing {

std::vector<std::string> CapturedOutput::logTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : logs) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> CapturedOutput::traceTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : traces) texts.push_back(line.text);
    return texts;
}

// Matches the whole line, not a part of it.
bool CapturedOutput::hasLog(std::string_view text) const {
    return std::any_of(logs.begin(), logs.end(), [&](const Line& l) { return l.text == text; });
}

namespace {

SceneTable tableOf(std::vector<std::pair<std::string, TestRuntime::Builder>>& scenes) {
    SceneTable table;
    int index = 0;
    // Moves the builders out but copies the names; indices follow the order given, from 0.
    for (auto& [name, build] : scenes) table.add({index++, name, std::move(build)});
    return table;
}

HostOptions testOptions(const HeadlessBackend& backend, std::filesystem::path assetRoot) {
    HostOptions options;
    options.assetRoot = std::move(assetRoot);
    options.settingsInMemory = true;
    options.fixedFrameTime = backend.frameTime();
    return options;
}

}  // namespace

// first_ is declared before host_, so it is read before tableOf takes the scenes apart; prefs and
// runtime come after host_ because they refer into it.
TestRuntime::TestRuntime(std::vector<std::pair<std::string, Builder>> scenes, double fps,
                         std::filesystem::path assetRoot)
    : backend(fps),
      first_(scenes.empty() ? "" : scenes.front().first),
      host_(backend, tableOf(scenes), output, testOptions(backend, std::move(assetRoot))),
      prefs(host_.prefs()),
      runtime(&host_.runtime()) {}

TestRuntime::TestRuntime(Builder scene, double fps)
    : TestRuntime(std::vector<std::pair<std::string, Builder>>{{"Test", std::move(scene)}}, fps) {}

void TestRuntime::boot(const std::string& name) {
    runtime->boot(name.empty() ? first_ : name);
}

void TestRuntime::frames(int count) {
    for (int i = 0; i < count; ++i) host_.frame();
}

void TestRuntime::runFor(double seconds) {
    // The small tolerance absorbs rounding: sixty steps of 1/60 s may add up to just under 1 and
    // would otherwise cost an extra frame.
    const double end = now() + seconds - 1e-9;
    while (now() < end) host_.frame();
}

int TestRuntime::framesUntil(const std::function<bool()>& done, int limit, std::string_view what) {
    // The condition is tested before the first frame, so 0 means it already held. A limit of 3
    // tests it after 0, 1, 2 and 3 frames.
    for (int n = 0; n <= limit; ++n) {
        if (done()) return n;
        host_.frame();
    }
    throw std::runtime_error("not reached within " + std::to_string(limit) +
                             " frames: " + std::string(what));
}

GameObject& TestRuntime::object(std::string_view nameOrPath) const {
    std::string error;
    if (GameObject* found = resolveObject(*runtime, std::string(nameOrPath), error)) return *found;
    throw std::runtime_error(error);
}

}  // namespace flagtable::testing
