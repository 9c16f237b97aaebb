#include "platform/headless/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/headless/headless_backend.h"
#include "platform/number_format.h"
#include "platform/text_escape.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr double kStampTolerance = 1e-9;

std::string stamp(double time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", time);
    return buffer;
}

class StreamOutput : public RuntimeOutput {
public:
    StreamOutput(std::ostream& out, bool traceOn) : out_(out), trace_(traceOn) {}
    void log(double time, std::string_view text) override { out_ << stamp(time) << " log " << text << '\n'; }
    void trace(double time, std::string_view text) override {
        if (trace_) out_ << stamp(time) << ' ' << text << '\n';
    }
    void dump(double time, std::string_view text) { out_ << stamp(time) << " dump " << text << '\n'; }

private:
    std::ostream& out_;
    bool trace_;
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits off the first word.
std::pair<std::string_view, std::string_view> word(std::string_view text) {
    text = trim(text);
    const auto space = text.find_first_of(" \t");
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), trim(text.substr(space))};
}

// Splits off the last word, for "OBJECT VALUE" where OBJECT may hold spaces.
std::pair<std::string_view, std::string_view> lastWord(std::string_view text) {
    text = trim(text);
    const auto space = text.find_last_of(" \t");
    if (space == std::string_view::npos) return {{}, text};
    return {trim(text.substr(0, space)), text.substr(space + 1)};
}

std::optional<ScriptAction> parseAction(std::string_view line, std::string& error) {
    auto [at, rest] = word(line);
    auto [timeText, rest2] = word(rest);
    auto [verb, args] = word(rest2);
    ScriptAction action;
    const auto time = parseExactNumber<double>(timeText);
    if (at != "at" || !time || *time < 0) {
        error = "expected \"at SECONDS ACTION\"";
        return std::nullopt;
    }
    action.at = *time;
    if (verb == "tap") {
        auto [xText, yText] = word(args);
        const auto x = parseExactNumber<float>(xText), y = parseExactNumber<float>(trim(yText));
        if (!x || !y) {
            error = "tap needs X Y in pixels";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Tap;
        action.point = {*x, *y};
    } else if (verb == "click") {
        action.kind = ScriptAction::Kind::Click;
        action.object = std::string(args);
    } else if (verb == "toggle") {
        auto [object, state] = lastWord(args);
        if (object.empty() || (state != "on" && state != "off")) {
            error = "toggle needs OBJECT on|off";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Toggle;
        action.object = std::string(object);
        action.on = state == "on";
    } else if (verb == "slider") {
        auto [object, valueText] = lastWord(args);
        const auto value = parseExactNumber<float>(valueText);
        if (object.empty() || !value) {
            error = "slider needs OBJECT VALUE";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Slider;
        action.object = std::string(object);
        action.value = *value;
    } else if (verb == "dump") {
        if (!args.empty()) {
            error = "dump takes nothing after it";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Dump;
    } else {
        error = "unknown action \"" + std::string(verb) + "\"";
        return std::nullopt;
    }
    if (action.kind != ScriptAction::Kind::Tap && action.kind != ScriptAction::Kind::Dump &&
        action.object.empty()) {
        error = std::string(verb) + " needs an object";
        return std::nullopt;
    }
    return action;
}

std::string describe(const GameObject& object) {
    std::string line = object.path() + " active=" + (object.activeInHierarchy() ? "1" : "0") +
                       " tag=" + object.tag();
    if (const auto* image = object.getComponent<Image>()) {
        line += " alpha=" + formatNumber(image->color.a);
    } else if (const auto* group = object.getComponent<UIGroup>()) {
        line += " alpha=" + formatNumber(group->alpha);
    }
    if (const auto* label = object.getComponent<TextLabel>()) line += " text=\"" + escapeText(label->text) + "\"";
    if (const auto* toggle = object.getComponent<Toggle>()) line += std::string(" on=") + (toggle->isOn() ? "1" : "0");
    if (const auto* slider = object.getComponent<Slider>()) line += " value=" + formatNumber(slider->value());
    if (const auto* image = object.getComponent<Image>(); image && image->sprite)
        line += " sprite=" + image->sprite->name;
    return line;
}

// A unique object name, or a path from a scene root; inactive objects count.
GameObject* resolveObject(const Runtime& runtime, const std::string& name, std::string& error) {
    std::vector<GameObject*> matches;
    const bool isPath = name.find('/') != std::string::npos;
    runtime.forEachObject([&](GameObject& o) {
        if (isPath ? o.path() == name : o.name() == name) matches.push_back(&o);
    });
    if (matches.size() == 1) return matches.front();
    error = matches.empty() ? "no object \"" + name + "\""
                            : "\"" + name + "\" names " + std::to_string(matches.size()) +
                                  " objects; give its path";
    return nullptr;
}

void applyAction(Runtime& runtime, const ScriptAction& action, std::ostream& err) {
    std::string error;
    GameObject* object = resolveObject(runtime, action.object, error);
    if (!object) {
        err << "script line " << action.line << ": " << error << '\n';
        return;
    }
    const auto refused = [&](const char* why) {
        err << "script line " << action.line << ": " << action.object << " " << why << '\n';
    };
    switch (action.kind) {
        case ScriptAction::Kind::Click:
            if (!runtime.click(*object)) refused("did not take the click");
            break;
        case ScriptAction::Kind::Toggle:
        case ScriptAction::Kind::Slider: {
            auto* control = object->getComponent<Selectable>();
            auto* toggle = dynamic_cast<Toggle*>(control);
            auto* slider = dynamic_cast<Slider*>(control);
            const bool isToggle = action.kind == ScriptAction::Kind::Toggle;
            if (isToggle ? !toggle : !slider) {
                refused(isToggle ? "is not a toggle" : "is not a slider");
            } else if (!runtime.eventGateOpen() || !control->isActiveAndEnabled() ||
                       !control->isInteractable()) {
                refused("is not operable now");
            } else if (isToggle) {
                toggle->setIsOn(action.on);
            } else {
                slider->setValue(action.value);
            }
            break;
        }
        default: break;
    }
}

}  // namespace

std::variant<std::vector<ScriptAction>, std::string> parseScript(std::string_view text) {
    std::vector<ScriptAction> actions;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (trim(line).empty()) continue;
        std::string error;
        auto action = parseAction(line, error);
        if (!action) return "script line " + std::to_string(number) + ": " + error;
        action->line = number;
        actions.push_back(*action);
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    return actions;
}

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
            const auto x = v->find('x');
            const auto w = parseExactNumber<int>(std::string_view(*v).substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt
                                                  : parseExactNumber<int>(std::string_view(*v).substr(x + 1));
            if (!w || !h || *w <= 0 || *h <= 0) return bad("expected WIDTHxHEIGHT");
            options.screen = {*w, *h};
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

static void applyPreferenceSetting(Preferences& prefs, const std::string& key, const std::string& text) {
    if (const auto i = parseExactNumber<std::int32_t>(text)) {
        prefs.setInt(key, *i);
    } else if (const auto f = parseExactNumber<float>(text); f && text.find('.') != std::string::npos) {
        prefs.setFloat(key, *f);
    } else {
        prefs.setString(key, text);
    }
}

void applyScriptAction(Runtime& runtime, const ScriptAction& action, std::ostream& err) {
    applyAction(runtime, action, err);
}

void applyPreferenceSettings(Preferences& prefs, const RunnerOptions& options) {
    for (const auto& [key, value] : options.sets) applyPreferenceSetting(prefs, key, value);
}

int runHeadless(const RunnerOptions& options, const SceneTable& scenes, std::ostream& out,
                std::ostream& err) {
    std::vector<ScriptAction> actions;
    if (options.script) {
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            err << "cannot read the script " << options.script->string() << '\n';
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = parseScript(text.str());
        if (auto* error = std::get_if<std::string>(&parsed)) {
            err << *error << '\n';
            return 2;
        }
        actions = std::get<std::vector<ScriptAction>>(std::move(parsed));
    }
    if (!scenes.find(options.startScene)) {
        err << "no scene named " << options.startScene << '\n';
        return 2;
    }

    StreamOutput output(out, options.trace);
    const auto folder = options.prefsFolder.value_or(Preferences::defaultFolder());
    Preferences prefs(folder / Preferences::kFileName, [&](std::string_view t) { output.log(0, t); });
    for (const auto& [key, value] : options.sets) applyPreferenceSetting(prefs, key, value);

    HeadlessBackend backend(options.fps, options.screen);
    backend.recorder().language = options.systemLanguage;
    RuntimeOptions runtimeOptions;
    runtimeOptions.fixedFrameTime = backend.frameTime();
    runtimeOptions.seed = options.seed;
    Runtime runtime(backend, prefs, scenes, output, runtimeOptions);

    std::size_t next = 0;
    const auto dueNow = [&](const ScriptAction& a) {
        return a.at <= runtime.clock().now() + kStampTolerance;
    };
    runtime.setInputHook([&] {
        for (std::size_t i = next; i < actions.size() && dueNow(actions[i]); ++i) {
            const auto kind = actions[i].kind;
            if (kind != ScriptAction::Kind::Tap && kind != ScriptAction::Kind::Dump)
                applyAction(runtime, actions[i], err);
        }
    });
    runtime.boot(options.startScene);

    const auto frames = static_cast<std::uint64_t>(std::ceil(options.seconds * options.fps - 1e-9));
    for (std::uint64_t frame = 1; frame <= frames && !runtime.quitRequested(); ++frame) {
        const double stampTime = static_cast<double>(frame) * backend.frameTime();
        for (std::size_t i = next; i < actions.size() && actions[i].at <= stampTime + kStampTolerance; ++i) {
            if (actions[i].kind == ScriptAction::Kind::Tap) backend.queueTap(actions[i].point);
        }
        runtime.runFrame();
        for (; next < actions.size() && dueNow(actions[next]); ++next) {
            if (actions[next].kind != ScriptAction::Kind::Dump) continue;
            runtime.forEachObject([&](GameObject& o) { output.dump(runtime.clock().now(), describe(o)); });
        }
    }
    return 0;
}

}  // namespace flagtable
