#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace flagtable {

// Decoded sound: interleaved 16-bit frames at the output rate. A clip known
// only by its length (no sound device) has no samples.
struct PcmClip {
    std::vector<std::int16_t> samples;
    int channels = 2;
    int rate = 44100;
    std::size_t frames = 0;
    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

// A play head over a clip: start anywhere, loop back to the start, and step
// through it faster or slower for pitch (linear interpolation).
class SampleCursor {
  public:
    void start(const PcmClip& clip, double fromSeconds);
    void stop();
    void setLoop(bool loop) { loop_ = loop; }
    void setPitch(float pitch);
    bool playing() const { return playing_; }
    double positionSeconds(const PcmClip& clip) const;

    // Writes `frames` interleaved frames (silence once the clip has ended) and
    // moves the play head; with `out` null it only moves.
    void render(const PcmClip& clip, std::int16_t* out, std::size_t frames);

  private:
    double position_ = 0;  // in frames
    double step_ = 1;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace flagtable
