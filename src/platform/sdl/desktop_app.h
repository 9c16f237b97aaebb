#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace flagtable {

// The desktop program: a window, or with --screenshot one exact frame to a PNG.
// `args` are the arguments after the program name. Returns the exit code.
int runDesktop(const std::vector<std::string>& args, const SceneTable& scenes, std::ostream& out,
               std::ostream& err);
std::string desktopUsage();

}  // namespace flagtable
