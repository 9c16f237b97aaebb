/*
 * Turns the page's query string into launch settings by rewriting its options as command-line
 * arguments and passing them through parseRunnerOptions and hostOptions, so both ways in share the
 * same checks. The script and fast values are held back in the loop and applied to the finished
 * HostOptions afterwards, as fast depends on whether fps was given anywhere in the query. The
 * first problem found ends the parse with its message.
 */
#include "platform/web/page_query.h"

#include <optional>
#include <vector>

#include "platform/launch_options.h"
#include "platform/number_format.h"
#include "platform/script.h"

namespace flagtable {
namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Form encoding: '+' is a space, "%XX" a byte.
std::optional<std::string> urlDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            // Both digits must lie inside the text, so a cut-off "%4" fails just as "%zz" does.
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign.
            const auto high = i + 2 < text.size() ? hexDigit(text[i + 1]) : std::nullopt;
            const auto low = high ? hexDigit(text[i + 2]) : std::nullopt;
            if (!low) return std::nullopt;
            out += static_cast<char>(*high * 16 + *low);
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::variant<PageLaunch, std::string> parsePageQuery(std::string_view query,
                                                     const SceneTable& scenes) {
    if (query.starts_with('?')) query.remove_prefix(1);
    PageLaunch launch;
    std::vector<std::string> args;
    std::optional<std::string> script;
    std::optional<std::string> fast;
    bool fps = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // With no '&' left the rest is emptied explicitly: npos + 1 wraps to 0, and substr(0)
        // would hand back the same text for ever.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        // Split at the first '=' and before decoding, so "set=a=b" keeps "a=b" as its value and an
        // encoded '&' or '=' stays inside its part.
        const std::size_t eq = pair.find('=');
        const auto key = urlDecode(pair.substr(0, eq));
        const auto value =
            urlDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!key || !value) return "bad URL encoding in " + std::string(pair);
        const auto flag = [&](const char* name) {
            args.push_back(name);
            args.push_back(*value);
        };
        if (*key == "seed") {
            flag("--seed");
        } else if (*key == "fps") {
            flag("--fps");
            fps = true;
        } else if (*key == "scene") {
            flag("--start-scene");
        } else if (*key == "set") {
            flag("--set");
        } else if (*key == "script") {
            script = *value;
        } else if (*key == "fast") {
            fast = *value;
        } else if (*key == "trace") {
            if (*value != "1") return "trace: expected 1";
            args.push_back("--trace");
        } else {
            return "unknown option " + *key;
        }
        // Reached only by an accepted option, so a bare "?" or stray '&' signs leave the page
        // unscripted.
        launch.scripted = true;
    }
    auto parsed = parseRunnerOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    const auto& runner = std::get<RunnerOptions>(parsed);
    auto host = hostOptions(runner, scenes);
    if (auto* error = std::get_if<std::string>(&host)) return *error;
    launch.host = std::get<HostOptions>(std::move(host));
    // Only an fps in the query sets the frame time here: 50 gives 0.02 s.
    if (fps) launch.host.fixedFrameTime = 1.0 / runner.fps;
    launch.trace = runner.trace;
    if (script) {
        auto actions = parseScript(*script);
        if (auto* error = std::get_if<std::string>(&actions)) return "script: " + *error;
        launch.host.script = std::get<std::vector<ScriptAction>>(std::move(actions));
    }
    if (fast) {
        const auto until = parseExactNumber<double>(*fast);
        if (!until || *until < 0) return "fast: expected simulated seconds";
        if (!fps) return "fast needs fps (a fixed frame time)";
        launch.fastUntil = *until;
    }
    return launch;
}

}  // namespace flagtable
