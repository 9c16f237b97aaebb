#pragma once

// The command-line options that every native driver shares (the headless runner
// and the desktop program), and the app host's options made from them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/app_host.h"
#include "platform/backend.h"
#include "platform/scene.h"
#include "platform/script.h"

namespace flagtable {

// The longest run an option may ask for: 115 days of game time, far past any soak,
// and a frame count that fits at the highest frame rate.
inline constexpr long kMaxRunSeconds = 10000000;
inline constexpr long kMaxFramesPerSecond = 10000;
// Far more than any script's lines; past it a file is no script.
inline constexpr std::uintmax_t kMaxScriptBytes = 4 << 20;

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

// The script's actions, or why the file could not be read or parsed.
std::variant<std::vector<ScriptAction>, std::string> readScript(const std::filesystem::path& file);
// The host's options for the runner's, or what is wrong with them.
std::variant<HostOptions, std::string> hostOptions(const RunnerOptions& options,
                                                   const SceneTable& scenes);

// Parses the runner's options (after "--headless"); an error text on a bad one.
std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args);
std::string runnerUsage();

}  // namespace flagtable
