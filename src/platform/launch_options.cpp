/*
 * Turns command-line words into RunnerOptions, and those into the HostOptions an app host starts
 * with. parseRunnerOptions looks each word up in a table of setters, which check and store one
 * value each; hostOptions then reads the script file and checks the start scene. Errors travel
 * back as text in the variant's string side, so nothing here prints or exits.
 */
#include "platform/launch_options.h"

#include <map>

#include "platform/locale_names.h"
#include "platform/number_format.h"
#include "platform/regular_file.h"

namespace flagtable {

std::string runnerUsage() {
    return "usage: flagtable --headless [--seconds S] [--seed N] [--fps F] [--screen WxH]\n"
           "                  [--prefs DIR] [--set KEY=VALUE]... [--start-scene NAME]\n"
           "                  [--script FILE] [--trace] [--language NAME]\n";
}

namespace {

// What one option with its value does to the options, or why the value is wrong.
using OptionSetter = std::optional<std::string> (*)(RunnerOptions&, const std::string&);

std::optional<std::string> setSeconds(RunnerOptions& options, const std::string& v) {
    // The number is checked before it is stored, so a refused value leaves the options as they
    // were. The upper bound keeps the frame count in range: 10000000 seconds at 10000 fps is
    // 100000000000 frames, too many for 32 bits but not for the runner's 64-bit counter.
    const auto s = parseExactNumber<double>(v);
    if (!s || *s < 0 || *s > kMaxRunSeconds)
        return "expected seconds from 0 to " + std::to_string(kMaxRunSeconds);
    options.seconds = *s;
    return std::nullopt;
}

std::optional<std::string> setSeed(RunnerOptions& options, const std::string& v) {
    const auto s = parseExactNumber<std::uint64_t>(v);
    if (!s) return "expected a whole number";
    options.seed = *s;
    return std::nullopt;
}

std::optional<std::string> setFps(RunnerOptions& options, const std::string& v) {
    const auto f = parseExactNumber<double>(v);
    // Zero is refused here, though setSeconds allows it, because the frame time is 1 divided by
    // this rate.
    if (!f || *f <= 0 || *f > kMaxFramesPerSecond)
        return "expected frames per second, above 0 and up to " +
               std::to_string(kMaxFramesPerSecond);
    options.fps = *f;
    return std::nullopt;
}

std::optional<std::string> setScreen(RunnerOptions& options, const std::string& v) {
    const auto size = parseScreenSize(v);
    if (!size) return "expected WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxScreenSide);
    options.screen = *size;
    return std::nullopt;
}

std::optional<std::string> setSet(RunnerOptions& options, const std::string& v) {
    // Splits at the first equals sign, so a value may hold more of them: "a=b=c" gives key "a" and
    // value "b=c". "a=" gives an empty value, and "=b" is refused for its empty key.
    const auto eq = v.find('=');
    if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE";
    // Pairs are appended in command-line order and repeated keys are kept, whereas repeating one
    // of the other value options overwrites its earlier value.
    options.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    return std::nullopt;
}

std::optional<std::string> setLanguage(RunnerOptions& options, const std::string& v) {
    if (!isLanguageName(v))
        return "expected a language's English name, such as English, Finnish, French, Swedish, "
               "Norwegian or Danish (or Unknown)";
    options.systemLanguage = v;
    return std::nullopt;
}

// Options that take a value belong here. The keys are views of string literals, which live as long
// as the program.
const std::map<std::string_view, OptionSetter> kValueOptions{
    {"--seconds", setSeconds},
    {"--seed", setSeed},
    {"--fps", setFps},
    {"--screen", setScreen},
    {"--prefs",
     [](RunnerOptions& o, const std::string& v) -> std::optional<std::string> {
         o.prefsFolder = v;
         return std::nullopt;
     }},
    {"--set", setSet},
    {"--start-scene",
     [](RunnerOptions& o, const std::string& v) -> std::optional<std::string> {
         o.startScene = v;
         return std::nullopt;
     }},
    {"--script",
     [](RunnerOptions& o, const std::string& v) -> std::optional<std::string> {
         o.script = v;
         return std::nullopt;
     }},
    {"--language", setLanguage},
};

}  // namespace

std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args) {
    RunnerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The one option without a value, so it is handled before the table, whose entries all
        // consume the next word.
        if (arg == "--trace") {
            options.trace = true;
            continue;
        }
        const auto setter = kValueOptions.find(arg);
        if (setter == kValueOptions.end()) return "unknown option " + arg;
        if (i + 1 >= args.size()) return arg + ": needs a value";
        // Moves past the value as well, whatever it looks like: "--prefs --trace" names a folder
        // "--trace" and does not turn tracing on. A setter returns text only when it refuses the
        // value.
        if (const auto why = setter->second(options, args[++i])) return arg + ": " + *why;
    }
    return options;
}

std::variant<std::vector<ScriptAction>, std::string> readScript(const std::filesystem::path& file) {
    const FileRead read = readRegularFile(file, kMaxScriptBytes);
    // The reason is joined straight onto the file name, so it has to read as the rest of that
    // sentence.
    if (!read.bytes) return "the script " + file.string() + " " + read.reason;
    return parseScript(*read.bytes);
}

// Leaves the fixed frame time unset, since it belongs to the backend; runHeadless fills it in
// afterwards.
std::variant<HostOptions, std::string> hostOptions(const RunnerOptions& options,
                                                   const SceneTable& scenes) {
    HostOptions host;
    if (options.script) {
        auto script = readScript(*options.script);
        if (auto* error = std::get_if<std::string>(&script)) return *error;
        host.script = std::get<std::vector<ScriptAction>>(std::move(script));
    }
    // Checked here so that a mistyped name ends the run before a host is built. The message lists
    // the known names, joined as "A, B".
    if (!scenes.find(options.startScene)) {
        std::string names;
        for (const SceneDefinition& scene : scenes.all())
            names += (names.empty() ? "" : ", ") + scene.name;
        return "no scene named " + options.startScene + " (the scenes: " + names + ")";
    }
    host.startScene = options.startScene;
    host.seed = options.seed;
    host.prefsFolder = options.prefsFolder;
    host.sets = options.sets;
    return host;
}

}  // namespace flagtable
