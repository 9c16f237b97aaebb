#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <version>

#include "platform/charconv_fallback.h"

namespace flagtable {

// Shortest text that reads back to the same value: 0.35f gives "0.35", 1.0f gives "1".
std::string formatNumber(float value);
std::string formatNumber(double value);

// The number that is the whole of `text`, in the C locale; nothing otherwise.
// Every number comes from outside (options, scripts, settings), where "nan" and
// "inf" are never meant: they give nothing too.
template <class T>
std::optional<T> parseExactNumber(std::string_view text) {
#if defined(__cpp_lib_to_chars)
    constexpr bool kFallback = false;
#else
    constexpr bool kFallback = std::is_floating_point_v<T>;
#endif
    std::optional<T> number;
    if constexpr (kFallback) {
        number = parseWholeFallback<T>(text);
    } else {
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) number = value;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (number && !std::isfinite(*number)) return std::nullopt;
    }
    return number;
}

}  // namespace flagtable
