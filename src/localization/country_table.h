#pragma once

#include <array>
#include <string_view>

namespace flagtable {

// One row of the fixed country table: the English country key used by scene
// objects, flag pictures and lookups, and the code that keys the texts.
struct CountryRow {
    std::string_view key;
    std::string_view code;
};

inline constexpr std::size_t kCountryCount = 195;

extern const std::array<CountryRow, kCountryCount> kCountryTable;

}  // namespace flagtable
