#include "platform/sdl/movie_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace flagtable {
namespace {

std::filesystem::path moduleFile() {
    if (const char* file = std::getenv("FLAGTABLE_MOVIE_MODULE"); file && *file) return file;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path() : program.parent_path()) / kMovieModuleFile;
}

// Loaded once; a failure is remembered, so that it is reported once.
OpenMovieFunction loadModule(std::string& error) {
    static std::mutex mutex;
    static OpenMovieFunction open = nullptr;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (open || !failure.empty()) {
        error = failure;
        return open;
    }
    const auto file = moduleFile();
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) open = reinterpret_cast<OpenMovieFunction>(dlsym(module, kOpenMovieSymbol));
    if (!open) {
        const char* reason = dlerror();
        failure = "no movie module (" + std::string(reason ? reason : file.string()) + ")";
    }
    error = failure;
    return open;
}

}  // namespace

std::unique_ptr<MovieDecoder> openMovie(const std::filesystem::path& file, int soundRate,
                                        int soundChannels, std::string& error) {
    const OpenMovieFunction open = loadModule(error);
    if (!open) return nullptr;
    return std::unique_ptr<MovieDecoder>(open(file.c_str(), soundRate, soundChannels, &error));
}

}  // namespace flagtable
