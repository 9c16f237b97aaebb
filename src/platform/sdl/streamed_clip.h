#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/blocked_frames.h"
#include "platform/sdl/sample_cursor.h"
#include "platform/vorbis_decoder.h"

namespace flagtable {

// 16-bit frames from decoded floats as the sound was converted before it was
// decoded here: rounded times 32768, clipped.
std::int16_t toSample16(float value);
void toSamples16(std::span<const float> in, std::int16_t* out);

// A clip decoded whole to the output's rate and channel count (converted when
// the file has others); null when it cannot be decoded.
std::shared_ptr<PcmClip> decodeClip(const std::vector<std::uint8_t>& file, int rate, int channels,
                                    std::string& error);

// Music decoded while it plays: a block of frames at a time from the
// compressed file it holds, on whichever thread reads it (the audio thread).
// The file's rate and channel count must be the output's. A part that cannot
// be decoded reads as silence, said once in the log.
class StreamedClip : public BlockedFrames {
  public:
    static std::unique_ptr<StreamedClip> open(std::vector<std::uint8_t> file, std::string& error);
    // The same frames held whole, decoded a block at a time so that no more
    // than the clip's 16-bit samples are ever held.
    static std::shared_ptr<PcmClip> decodeWhole(std::vector<std::uint8_t> file, std::string& error);

    int channels() const override { return stream_.channels(); }
    int rate() const override { return stream_.sampleRate(); }
    std::size_t frames() const override { return frames_; }

  private:
    explicit StreamedClip(VorbisStream stream);
    std::size_t readBlock(std::size_t first, std::int16_t* out, std::size_t frames) override;
    std::string unreadable() const override { return stream_.problem(); }

    VorbisStream stream_;
    std::size_t frames_ = 0;
    std::vector<float> decoded_;
};

}  // namespace flagtable
