#pragma once

// Scripted input, one action a line ("at SECONDS tap X Y", "click OBJECT",
// "toggle OBJECT on|off", "slider OBJECT VALUE", "resize WxH", "dump"; '#'
// starts a comment),
// shared by every driver of the app.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"

namespace flagtable {

class GameObject;
class Runtime;

struct ScriptAction {
    enum class Kind { Tap, Click, Toggle, Slider, Resize, Dump };
    double at = 0;
    Kind kind = Kind::Dump;
    Vec2 point;
    std::string object;
    bool on = false;
    float value = 0;
    ScreenSize size;  // Resize
    int line = 0;
};

// "WIDTHxHEIGHT" in whole pixels, both above 0.
// Larger than any screen or window a device has; a side past it is a mistake.
inline constexpr int kMaxScreenSide = 16384;
// "WIDTHxHEIGHT", each side from 1 to kMaxScreenSide.
std::optional<ScreenSize> parseScreenSize(std::string_view text);

// The script's actions in time order, or the error of its first bad line.
std::variant<std::vector<ScriptAction>, std::string> parseScript(std::string_view text);

// A unique object name, or a path from a scene root; inactive objects count.
GameObject* resolveObject(const Runtime& runtime, const std::string& name, std::string& error);

// Operates the control a click, toggle or slider action names (taps and dumps
// are the caller's); a refusal is returned as a message with the script line.
std::string applyScriptAction(Runtime& runtime, const ScriptAction& action);

}  // namespace flagtable
