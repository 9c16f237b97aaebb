/*
 * Opens the log once, at construction, in append mode so that earlier runs' lines stay; without an
 * open file, record does nothing.
 */
#include "platform/sdl/frame_log.h"

#include <SDL.h>

#include <cstdlib>

namespace flagtable {

FrameLog::FrameLog() {
    const char* name = std::getenv("FLAGTABLE_FRAME_LOG");
    if (!name || !*name) return;
    file_.reset(std::fopen(name, "a"));
    if (!file_) SDL_Log("flagtable: cannot write the frame log %s; going on without it", name);
}

void FrameLog::record(double simulatedSeconds, double renderMs) {
    if (file_) std::fprintf(file_.get(), "%.3f %.3f\n", simulatedSeconds, renderMs);
}

}  // namespace flagtable
