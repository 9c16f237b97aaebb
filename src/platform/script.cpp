/*
 * Turns script text into timed actions and carries out those that operate a named control. Parsing
 * cuts the text into lines, drops comments and blanks, and hands each remaining line to a parser
 * that peels words off either end. The first bad line stops it with a numbered message; otherwise
 * the actions are sorted by time. Applying an action finds its object by name or path and checks
 * that the control can be used now. Failures come back as text and not as exceptions.
 */
#include "platform/script.h"

#include <algorithm>
#include <optional>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

std::string_view trim(std::string_view text) {
    // The carriage return is included so that lines ending in CR LF parse like the others; the
    // line feed is already gone by then.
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
    // "Music Volume 0.5" gives "Music Volume" and "0.5". A single word counts as the value and
    // leaves the object empty, which the callers refuse.
    text = trim(text);
    const auto space = text.find_last_of(" \t");
    if (space == std::string_view::npos) return {{}, text};
    return {trim(text.substr(0, space)), text.substr(space + 1)};
}

// Peels off "at", the time and the verb in turn, leaving the verb's arguments in one piece. The
// error text carries no line number, and the action's line stays 0; parseScript supplies both.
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
        // The whole remainder is the name, so it may hold spaces.
        action.object = std::string(args);
    } else if (verb == "toggle") {
        auto [object, state] = lastWord(args);
        if (object.empty() || (state != "on" && state != "off")) {
            error = "toggle needs OBJECT on|off";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Toggle;
        action.object = std::string(object);
        // Anything but "on" or "off" was refused above, so not "on" means "off".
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
    } else if (verb == "resize") {
        const auto size = parseScreenSize(args);
        if (!size) {
            error = "resize needs WIDTHxHEIGHT";
            return std::nullopt;
        }
        action.kind = ScriptAction::Kind::Resize;
        action.size = *size;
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
    const bool needsObject = action.kind == ScriptAction::Kind::Click ||
                             action.kind == ScriptAction::Kind::Toggle ||
                             action.kind == ScriptAction::Kind::Slider;
    // Toggle and slider have already refused an empty object with their own messages, so in
    // practice this catches a bare "click".
    if (needsObject && action.object.empty()) {
        error = std::string(verb) + " needs an object";
        return std::nullopt;
    }
    return action;
}

}  // namespace

GameObject* resolveObject(const Runtime& runtime, const std::string& name, std::string& error) {
    // All matches are gathered, not just the first, so that an ambiguous name is refused with its
    // count instead of operating an arbitrary object. A slash anywhere makes the name a full path,
    // as built by GameObject::path.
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

std::optional<ScreenSize> parseScreenSize(std::string_view text) {
    // Splits at the first "x": "1280x720" gives 1280 and 720. The limits are checked on both
    // sides, so "0x720" is refused.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = parseExactNumber<int>(text.substr(0, x));
    const auto h = parseExactNumber<int>(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxScreenSide || *h > kMaxScreenSide)
        return std::nullopt;
    return ScreenSize{*w, *h};
}

std::string applyScriptAction(Runtime& runtime, const ScriptAction& action) {
    std::string error;
    // The look-up comes before the choice by kind, so this is meant for actions that name an
    // object. An empty result means the action was carried out.
    GameObject* object = resolveObject(runtime, action.object, error);
    const std::string where = "script line " + std::to_string(action.line) + ": ";
    if (!object) return where + error;
    const auto refused = [&](const char* why) { return where + action.object + " " + why; };
    switch (action.kind) {
        case ScriptAction::Kind::Click:
            if (!runtime.click(*object)) return refused("did not take the click");
            break;
        case ScriptAction::Kind::Toggle:
        case ScriptAction::Kind::Slider: {
            // Only the object's first live Selectable is considered. Casting a null pointer gives
            // null, so an object without any control fails the kind check below, and control is
            // not null after it.
            auto* control = object->getComponent<Selectable>();
            auto* toggle = dynamic_cast<Toggle*>(control);
            auto* slider = dynamic_cast<Slider*>(control);
            const bool isToggle = action.kind == ScriptAction::Kind::Toggle;
            if (isToggle ? !toggle : !slider)
                return refused(isToggle ? "is not a toggle" : "is not a slider");
            // Setting the value directly does not pass through a click, so the event gate and the
            // control's state are checked here first.
            if (!runtime.eventGateOpen() || !control->isActiveAndEnabled() ||
                !control->isInteractable())
                return refused("is not operable now");
            if (isToggle) {
                toggle->setIsOn(action.on);
            } else {
                slider->setValue(action.value);
            }
            break;
        }
        default:
            break;
    }
    return {};
}

std::variant<std::vector<ScriptAction>, std::string> parseScript(std::string_view text) {
    std::vector<ScriptAction> actions;
    int number = 0;
    std::size_t start = 0;
    // The last line ends at the text's size, and start then lies one past it, which ends the loop.
    // For "a\nb", start goes 0, 2, 4 with a size of 3. A final line feed only adds an empty line,
    // which is skipped.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so messages give the line's place in
        // the text.
        ++number;
        // The cut is made wherever the sign stands, so an object name containing one cannot be
        // written.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (trim(line).empty()) continue;
        std::string error;
        auto action = parseAction(line, error);
        if (!action) return "script line " + std::to_string(number) + ": " + error;
        action->line = number;
        actions.push_back(*action);
    }
    // A stable sort keeps actions with equal times in the order they were written.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    return actions;
}

}  // namespace flagtable
