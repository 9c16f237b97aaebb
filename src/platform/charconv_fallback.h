#pragma once

// Floating-point text without std::to_chars/std::from_chars, for standard libraries that lack
// them: the same text and the same accepted syntax as libstdc++'s. Built everywhere, so where
// both exist a test compares them.

#include <optional>
#include <string>
#include <string_view>

namespace flagtable {

// What std::to_chars(first, last, value) writes, for a finite value.
std::string shortestCharsFallback(float value);
std::string shortestCharsFallback(double value);

// What std::from_chars in general format reads, when it reads all of `text`; nothing otherwise
// (also nothing out of range).
template <class T>
std::optional<T> parseWholeFallback(std::string_view text);

}  // namespace flagtable
