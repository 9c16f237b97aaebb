/*
 * Resolves the movie module's opening function once under a lock, then opens each movie through
 * the kept pointer.
 */
#include "platform/sdl/movie_module.h"

#include <mutex>

#include "platform/posix/program_module.h"

namespace flagtable {
namespace {

// Loaded once; a failure is remembered, so that it is reported once.
OpenMovieFunction loadModule(std::string& error) {
    static std::mutex mutex;
    static OpenMovieFunction open = nullptr;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (!open && failure.empty()) {
        open = reinterpret_cast<OpenMovieFunction>(
            moduleSymbol(kMovieModuleFile, "FLAGTABLE_MOVIE_MODULE", kOpenMovieSymbol, failure));
        // Never left empty, even if the lookup gave no reason: the test above relies on it to keep
        // later calls from trying again.
        if (!open) failure = "no movie module (" + failure + ")";
    }
    error = failure;
    return open;
}

}  // namespace

std::unique_ptr<MovieDecoder> openMovie(const std::filesystem::path& file, std::string& error) {
    const OpenMovieFunction open = loadModule(error);
    if (!open) return nullptr;
    // Runs after the lock is released, so one slow opening does not hold up another thread's.
    return std::unique_ptr<MovieDecoder>(open(file.c_str(), &error));
}

}  // namespace flagtable
