#pragma once

#include <array>

#include "platform/geometry.h"

namespace flagtable {

// Each continent's colour on the globe, in the fixed continent order; the
// menu's toggles wear the same colours.
inline constexpr std::array<Color, 6> kContinentColours{{
    {0.36f, 0.56f, 0.88f, 1},  // Europe
    {0.93f, 0.58f, 0.26f, 1},  // Asia
    {0.88f, 0.76f, 0.3f, 1},   // Africa
    {0.42f, 0.74f, 0.4f, 1},   // South America
    {0.84f, 0.4f, 0.42f, 1},   // North America
    {0.64f, 0.47f, 0.84f, 1},  // Oceania
}};

}  // namespace flagtable
