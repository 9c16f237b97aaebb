#include "platform/launch_options.h"

#include <fstream>
#include <sstream>

#include "platform/number_format.h"

namespace flagtable {

std::string runnerUsage() {
    return "usage: flagtable --headless [--seconds S] [--seed N] [--fps F] [--screen WxH]\n"
           "                  [--prefs DIR] [--set KEY=VALUE]... [--start-scene NAME]\n"
           "                  [--script FILE] [--trace] [--language NAME]\n";
}

std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args) {
    RunnerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        const auto bad = [&](const std::string& why) { return arg + ": " + why; };
        if (arg == "--trace") {
            options.trace = true;
            continue;
        }
        const auto v = value();
        if (!v) return bad("needs a value");
        if (arg == "--seconds") {
            const auto s = parseExactNumber<double>(*v);
            if (!s || *s < 0) return bad("expected seconds");
            options.seconds = *s;
        } else if (arg == "--seed") {
            const auto s = parseExactNumber<std::uint64_t>(*v);
            if (!s) return bad("expected a whole number");
            options.seed = *s;
        } else if (arg == "--fps") {
            const auto f = parseExactNumber<double>(*v);
            if (!f || *f <= 0 || *f > 10000) return bad("expected frames per second");
            options.fps = *f;
        } else if (arg == "--screen") {
            const auto size = parseScreenSize(*v);
            if (!size) return bad("expected WIDTHxHEIGHT");
            options.screen = *size;
        } else if (arg == "--prefs") {
            options.prefsFolder = *v;
        } else if (arg == "--set") {
            const auto eq = v->find('=');
            if (eq == std::string::npos || eq == 0) return bad("expected KEY=VALUE");
            options.sets.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (arg == "--start-scene") {
            options.startScene = *v;
        } else if (arg == "--script") {
            options.script = *v;
        } else if (arg == "--language") {
            options.systemLanguage = *v;
        } else {
            return "unknown option " + arg;
        }
    }
    return options;
}

std::variant<std::vector<ScriptAction>, std::string> readScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read the script " + file.string();
    std::stringstream text;
    text << in.rdbuf();
    return parseScript(text.str());
}

std::variant<HostOptions, std::string> hostOptions(const RunnerOptions& options,
                                                   const SceneTable& scenes) {
    HostOptions host;
    if (options.script) {
        auto script = readScript(*options.script);
        if (auto* error = std::get_if<std::string>(&script)) return *error;
        host.script = std::get<std::vector<ScriptAction>>(std::move(script));
    }
    if (!scenes.find(options.startScene)) return "no scene named " + options.startScene;
    host.startScene = options.startScene;
    host.seed = options.seed;
    host.prefsFolder = options.prefsFolder;
    host.sets = options.sets;
    return host;
}

}  // namespace flagtable
