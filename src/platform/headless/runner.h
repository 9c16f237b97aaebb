#pragma once

// The headless runner: runs the real scenes in simulated time and prints one
// line per event, stamped with the simulated time of its frame ("%.3f").
//
//   T log TEXT                      every debug-log line
//   T dump PATH active=0|1 tag=TAG [alpha=A] [text="..."] [on=0|1] [value=V] [sprite=NAME]
// and with --trace also
//   T scene load|preload|activate|loaded NAME
//   T sound play NAME POINT | stop NAME | volume NAME V | pitch NAME V | fade NAME DURATION TARGET
//   T device vibrate | movie FILE | url URL
//   T ui click OBJECT-NAME

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/backend.h"
#include "platform/scene.h"

namespace flagtable {

class Preferences;
class Runtime;

struct ScriptAction {
    enum class Kind { Tap, Click, Toggle, Slider, Dump };
    double at = 0;
    Kind kind = Kind::Dump;
    Vec2 point;
    std::string object;
    bool on = false;
    float value = 0;
    int line = 0;
};

// The script's actions in time order, or the error of its first bad line.
std::variant<std::vector<ScriptAction>, std::string> parseScript(std::string_view text);

struct RunnerOptions {
    double seconds = 10;
    std::uint64_t seed = 1;
    double fps = 60;
    ScreenSize screen{1280, 720};
    std::optional<std::filesystem::path> prefsFolder;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string startScene = "Menu";
    std::optional<std::filesystem::path> script;
    bool trace = false;
    std::string systemLanguage = "English";
};

// Operates the control a click, toggle or slider action names (taps and dumps
// are the caller's); a refusal goes to `err` with the script line.
void applyScriptAction(Runtime& runtime, const ScriptAction& action, std::ostream& err);
// Writes the options' --set values into the store.
void applyPreferenceSettings(Preferences& prefs, const RunnerOptions& options);

// Parses the runner's options (after "--headless"); an error text on a bad one.
std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args);
std::string runnerUsage();

// Returns the process exit code.
int runHeadless(const RunnerOptions& options, const SceneTable& scenes, std::ostream& out,
                std::ostream& err);

}  // namespace flagtable
