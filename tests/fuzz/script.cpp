// The script parser: a bad line is named, and the actions of a good script, written out again
// one a line, read back as the same actions in the same time order.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "platform/number_format.h"
#include "platform/script.h"

namespace {

using flagtable::formatNumber;
using flagtable::ScriptAction;
using Kind = ScriptAction::Kind;

// Gives what follows the time on a script line. Dump leaves the switch for the last return, which
// also gives the function a result after it.
std::string verbAndArguments(const ScriptAction& a) {
    switch (a.kind) {
        case Kind::Tap:
            return "tap " + formatNumber(a.point.x) + " " + formatNumber(a.point.y);
        case Kind::Click:
            return "click " + a.object;
        case Kind::Toggle:
            // A name may have blanks inside, as trimmed looks only at its ends, so the state goes
            // last on the line, as a slider's value does.
            return "toggle " + a.object + (a.on ? " on" : " off");
        case Kind::Slider:
            return "slider " + a.object + " " + formatNumber(a.value);
        case Kind::Resize:
            return "resize " + std::to_string(a.size.width) + "x" + std::to_string(a.size.height);
        case Kind::Dump:
            break;
    }
    return "dump";
}

// Actions go out in the order given, so those with equal times get rising line numbers and keep
// their order when read again.
std::string writeScript(const std::vector<ScriptAction>& actions) {
    std::string text;
    for (const ScriptAction& a : actions)
        text += "at " + formatNumber(a.at) + " " + verbAndArguments(a) + "\n";
    return text;
}

bool sameAction(const ScriptAction& a, const ScriptAction& b) {
    return a.at == b.at && a.kind == b.kind && a.point == b.point && a.object == b.object &&
           a.on == b.on && a.value == b.value && a.size == b.size;
}

// An empty name passes first, because front and back may not be called on an empty view.
bool trimmed(std::string_view name) {
    constexpr std::string_view kBlank = " \t\r";
    return name.empty() ||
           (kBlank.find(name.front()) == kBlank.npos && kBlank.find(name.back()) == kBlank.npos);
}

// Runs on actions of every kind, so fields that a kind doesn't use must hold sound values too:
// even a tap needs a finite value and a size above zero.
void checkAction(const ScriptAction& a, int lineCount) {
    FUZZ_CHECK(std::isfinite(a.at) && a.at >= 0);
    FUZZ_CHECK(a.line >= 1 && a.line <= lineCount);
    FUZZ_CHECK(std::isfinite(a.point.x) && std::isfinite(a.point.y));
    FUZZ_CHECK(std::isfinite(a.value));
    FUZZ_CHECK(a.size.width > 0 && a.size.height > 0);
    FUZZ_CHECK(a.object.find_first_of("#\n") == std::string::npos && trimmed(a.object));
    const bool named = a.kind == Kind::Click || a.kind == Kind::Toggle || a.kind == Kind::Slider;
    // One comparison covers both ways to go wrong: a click, toggle or slider without a name, and
    // another kind with one.
    FUZZ_CHECK(named != a.object.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = flagtable::fuzz::asText(data, size);
    // The same bytes are tried as a screen size on their own; text that isn't one is no failure.
    if (const auto screen = flagtable::parseScreenSize(text))
        FUZZ_CHECK(screen->width > 0 && screen->height > 0);
    // The last line needs no line feed, hence the one added: "a\nb" has one line feed and two
    // lines.
    const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    auto parsed = flagtable::parseScript(text);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        FUZZ_CHECK(error->starts_with("script line "));
        return 0;
    }
    const auto& actions = std::get<std::vector<ScriptAction>>(parsed);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        checkAction(actions[i], lineCount);
        if (i == 0) continue;
        const ScriptAction& before = actions[i - 1];
        FUZZ_CHECK(before.at < actions[i].at ||
                   (before.at == actions[i].at && before.line < actions[i].line));
    }
    const auto reread = flagtable::parseScript(writeScript(actions));
    const auto* again = std::get_if<std::vector<ScriptAction>>(&reread);
    // The sizes must match before the loop below, which indexes both lists by the one count.
    FUZZ_CHECK(again && again->size() == actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i)
        FUZZ_CHECK(sameAction((*again)[i], actions[i]));
    return 0;
}
