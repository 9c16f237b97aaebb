#pragma once

// The app around the runtime, the same for every driver: the settings from
// the backend's store (with values given from outside written over them), the
// runtime over the scene table, and a script of input. A driver calls `boot`
// once and then `frame` for as long as it returns true: the headless runner in
// a counted loop, the desktop in a paced loop that sleeps until
// `secondsUntilFrameWanted`, the browser from the page's animation frame. Nothing here
// relies on being destroyed (a browser's main loop never returns); destroying
// the host saves the settings.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_output.h"
#include "platform/preferences.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/script.h"

namespace flagtable {

struct HostOptions {
    std::string startScene = "Menu";
    std::uint64_t seed = 1;
    double fixedFrameTime = 0;        // 0: the backend's frame times
    std::filesystem::path assetRoot;  // empty: the backend's
    std::optional<std::filesystem::path> prefsFolder;
    bool settingsInMemory = false;  // no store at all (tests)
    // Written into the settings before the start: an integer literal as an
    // integer, a number with a point as a float, anything else as a string.
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<ScriptAction> script;
};

class AppHost {
  public:
    AppHost(Backend& backend, SceneTable scenes, HostOutput& output, HostOptions options);
    ~AppHost();

    // Loads the first scene; false when the table has no scene of that name.
    bool boot();
    // One frame with the script's input due in it; false once the app asked to quit.
    bool frame();
    // Game seconds until the next frame is needed: the runtime's answer, or
    // a frame before the script's next action.
    double secondsUntilDue() const;
    // The same from the runtime's `secondsUntilFrameWanted`.
    double secondsUntilFrameWanted() const;

    Runtime& runtime() { return *runtime_; }
    Preferences& prefs() { return *prefs_; }
    // Script actions refused so far (each reported as a problem): a scripted run
    // with any of them did not do what its script says.
    std::size_t refusedActions() const { return refused_; }

  private:
    void queueTapsDue(double comingTime);
    void applyActionsDue();
    void dumpsDue();
    bool due(const ScriptAction& action) const;
    double soonerForScript(double soonest) const;

    Backend& backend_;
    HostOutput& output_;
    HostOptions options_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Runtime> runtime_;
    std::size_t nextAction_ = 0;  // the first action not yet done
    std::size_t nextTap_ = 0;
    std::size_t refused_ = 0;
};

// Writes one `--set` value into the settings.
void applyPreferenceSetting(Preferences& prefs, const std::string& key, const std::string& text);

}  // namespace flagtable
