#pragma once

#include <cstdio>
#include <memory>

namespace flagtable {

// When FLAGTABLE_FRAME_LOG names a file, one line per drawn frame is appended
// to it: "simulatedSeconds renderMilliseconds", the wall time of drawing and
// presenting that frame. Benchmark scripts read it; without the variable it
// costs nothing.
class FrameLog {
  public:
    FrameLog();
    bool enabled() const { return file_ != nullptr; }
    void record(double simulatedSeconds, double renderMs);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace flagtable
