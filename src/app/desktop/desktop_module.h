#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The desktop program as a module of its own (libflagtable_desktop.so beside
// the program, built from src/app/desktop/), the one part that links SDL and
// its media libraries, so that the headless runner loads none of them. It
// carries its own copy of the game and the runtime; nothing of it meets the
// program's copy.

namespace flagtable {

inline constexpr const char* kDesktopModuleFile = "libflagtable_desktop.so";
inline constexpr const char* kRunDesktopSymbol = "flagtable_run_desktop";
inline constexpr const char* kDesktopUsageSymbol = "flagtable_desktop_usage";

// runDesktop over the module's own scene table; the exit code.
using RunDesktopFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);
using DesktopUsageFunction = const char* (*)();

}  // namespace flagtable
