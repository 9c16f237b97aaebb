/*
 * Finds one symbol in a shared object, whose path comes from an environment variable or else from
 * the program's folder.
 */
#include "platform/posix/program_module.h"

#include <cstdlib>
#include <filesystem>

#include "platform/posix/asset_root.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace flagtable {

void* moduleSymbol(const char* fileName, const char* overrideVariable, const char* symbolName,
                   std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)fileName, (void)overrideVariable, (void)symbolName;
    error = "the web build has no modules";
    return nullptr;
#else
    // The bare name stays when the program's folder is unknown; dlopen then searches the system's
    // library paths for a name without a slash.
    std::filesystem::path file = fileName;
    if (const char* named = std::getenv(overrideVariable); named && *named) {
        file = named;
    } else if (const auto folder = programFolder(); !folder.empty()) {
        file = folder / fileName;
    }
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* symbol = module ? dlsym(module, symbolName) : nullptr;
    if (!symbol) {
        // dlerror gives null when the symbol exists but its value is null, hence the text built
        // here.
        const char* reason = dlerror();
        error = reason ? reason : file.string() + ": no " + symbolName;
    }
    return symbol;
#endif
}

}  // namespace flagtable
