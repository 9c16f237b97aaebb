#include "platform/posix/asset_root.h"

#include <cstdlib>

namespace flagtable {

std::filesystem::path assetRootBesideProgram() {
    if (const char* dir = std::getenv("FLAGTABLE_ASSETS"); dir && *dir) return dir;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto& candidate :
             {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"}) {
            if (std::filesystem::is_directory(candidate, ec)) return candidate;
        }
    }
    return FLAGTABLE_SOURCE_ASSET_DIR;
}

}  // namespace flagtable
