#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace flagtable {

// Where a play head reads a clip's interleaved 16-bit frames at the output
// rate: from memory (PcmClip) or decoded while it plays (a stream).
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual int channels() const = 0;
    virtual int rate() const = 0;
    virtual std::size_t frames() const = 0;
    // Up to `count` frames from `index` (below frames()) that lie together in
    // memory, at least one; none where the clip has no samples to give.
    virtual std::span<const std::int16_t> run(std::size_t index, std::size_t count) = 0;
    // Copies frame `index` (below frames()) into out[0..channels()), silence
    // where there are no samples.
    void frame(std::size_t index, std::int16_t* out);
    double seconds() const { return rate() > 0 ? static_cast<double>(frames()) / rate() : 0.0; }
};

// Decoded sound held whole. A clip known only by its length (no sound device)
// has no samples and reads as silence.
struct PcmClip : FrameSource {
    std::vector<std::int16_t> samples;
    int channelCount = 2;
    int sampleRate = 44100;
    std::size_t frameCount = 0;

    int channels() const override { return channelCount; }
    int rate() const override { return sampleRate; }
    std::size_t frames() const override { return frameCount; }
    std::span<const std::int16_t> run(std::size_t index, std::size_t count) override;
};

// A play head over a clip: start anywhere, loop back to the start, and step
// through it faster or slower for pitch (linear interpolation).
class SampleCursor {
  public:
    // Output frames have at most this many channels.
    static constexpr int kMaxChannels = 8;

    void start(const FrameSource& clip, double fromSeconds);
    void stop();
    void setLoop(bool loop) { loop_ = loop; }
    bool looping() const { return loop_; }
    void setPitch(float pitch);
    bool playing() const { return playing_; }
    double positionSeconds(const FrameSource& clip) const;

    // Writes `frames` interleaved frames (silence once the clip has ended) and
    // moves the play head; with `out` null it only moves.
    void render(FrameSource& clip, std::int16_t* out, std::size_t frames);

  private:
    // At the clip's own pace from a whole frame: runs of frames copied as they are.
    bool copiesRuns() const {
        return step_ == 1 && position_ == static_cast<double>(static_cast<std::size_t>(position_));
    }
    // Renders from frame `f` on; returns the frames written.
    std::size_t copyRun(FrameSource& clip, std::int16_t* out, std::size_t f, std::size_t frames);
    void interpolate(FrameSource& clip, std::int16_t* out);
    // Whether the play head is on a frame of the clip, looping back or stopping at its end.
    bool onClip(double length);

    double position_ = 0;  // in frames
    double step_ = 1;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace flagtable
