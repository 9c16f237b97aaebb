#pragma once

#include <filesystem>

namespace flagtable {

// The folder that holds the running program; empty where it cannot be known.
std::filesystem::path programFolder();

// The shipped assets beside the program: FLAGTABLE_ASSETS when set, else an
// "assets" folder next to the executable or one level up, else the source tree's.
std::filesystem::path assetRootBesideProgram();

}  // namespace flagtable
