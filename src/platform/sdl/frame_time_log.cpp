/*
 * Times a render call by the life of a Timing object, whose destructor writes the elapsed
 * milliseconds beside the game time summed so far; the log must therefore outlive it.
 */
#include "platform/sdl/frame_time_log.h"

#include <cstdlib>

namespace flagtable {

FrameTimeLog::FrameTimeLog() {
    if (const char* file = std::getenv("FLAGTABLE_FRAME_LOG"); file && *file)
        file_ = std::fopen(file, "a");
}

FrameTimeLog::~FrameTimeLog() {
    if (file_) std::fclose(file_);
}

FrameTimeLog::Timing::Timing(FrameTimeLog& log) : log_(log) {
    if (log_.file_) start_ = std::chrono::steady_clock::now();
}

FrameTimeLog::Timing::~Timing() {
    if (!log_.file_) return;
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start_;
    std::fprintf(log_.file_, "%.3f %.3f\n", log_.simulated_, ms.count());
}

}  // namespace flagtable
