#pragma once

#include <chrono>
#include <cstdio>

namespace flagtable {

// Per-frame render times for bench/run: with FLAGTABLE_FRAME_LOG=FILE set, every render call
// appends "simulatedSeconds renderMilliseconds" to FILE. Without it nothing is timed.
class FrameTimeLog {
  public:
    FrameTimeLog();
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    // The game time the coming frame stands at is the sum of these.
    void advance(double seconds) { simulated_ += seconds; }

    // Times one render call, from its making to its end.
    class Timing {
      public:
        explicit Timing(FrameTimeLog& log);
        ~Timing();
        Timing(const Timing&) = delete;
        Timing& operator=(const Timing&) = delete;

      private:
        FrameTimeLog& log_;
        std::chrono::steady_clock::time_point start_;
    };

  private:
    std::FILE* file_ = nullptr;
    double simulated_ = 0;
};

}  // namespace flagtable
