/*
 * Turns floats and doubles into their shortest text through one template, after settling the
 * values that need fixed spellings.
 */
#include "platform/number_format.h"

#include <charconv>
#include <cmath>

namespace flagtable {
namespace {

template <class T>
std::string shortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0, so this assignment replaces it with positive zero.
    if (value == 0) value = 0;  // no "-0"
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
#else
    return shortestCharsFallback(value);
#endif
}

}  // namespace

std::string formatNumber(float value) {
    return shortest(value);
}
std::string formatNumber(double value) {
    return shortest(value);
}

}  // namespace flagtable
