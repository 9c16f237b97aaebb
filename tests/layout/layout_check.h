#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace flagtable::testing {

// What a screen must give the players, read from the draw list the runtime
// builds, so it needs no window.
struct LayoutRules {
    // Texts read from across the table (by object name): cap height at least
    // 3.5 % of the shorter screen side; every other text at least 1.6 %.
    std::set<std::string> acrossTheTable;
    // World objects that must lie wholly on screen when drawn (a country, its capital).
    std::set<std::string> worldOnScreen;
};

// Noto Sans's capital letters stand 0.714 em high.
inline constexpr float kCapHeightPerEm = 0.714f;

// Every broken rule, one line each, naming the objects: something seen lies
// off the screen, a text's ink leaves its box, two visible texts or two
// controls overlap, a text is smaller than its floor, a control is smaller
// than 8 % of the shorter screen side on either axis.
std::vector<std::string> layoutProblems(Runtime& runtime, const LayoutRules& rules);

}  // namespace flagtable::testing
