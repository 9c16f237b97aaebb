/*
 * Locates the asset folder by trying an environment override, then folders near the executable,
 * then a path fixed at build time.
 */
#include "platform/posix/asset_root.h"

#include <cstdlib>

namespace flagtable {

std::filesystem::path programFolder() {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path assetRootBesideProgram() {
    if (const char* dir = std::getenv("FLAGTABLE_ASSETS"); dir && *dir) return dir;
    if (const auto folder = programFolder(); !folder.empty()) {
        std::error_code ec;
        for (const auto& candidate : {folder / "assets", folder.parent_path() / "assets"}) {
            // With an error code passed in, a candidate that cannot be examined counts as absent
            // instead of throwing.
            if (std::filesystem::is_directory(candidate, ec)) return candidate;
        }
    }
    return FLAGTABLE_SOURCE_ASSET_DIR;
}

}  // namespace flagtable
