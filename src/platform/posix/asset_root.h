#pragma once

#include <filesystem>

namespace flagtable {

// The shipped assets beside the program: FLAGTABLE_ASSETS when set, else an
// "assets" folder next to the executable or one level up, else the source tree's.
std::filesystem::path assetRootBesideProgram();

}  // namespace flagtable
