#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/blocked_frames.h"
#include "platform/sdl/sample_cursor.h"

namespace flagtable {

// Music already decoded (see decoded_music.h): the 16-bit frames of a WAV
// file, read a block at a time on whichever thread reads them (the audio
// thread), so that a pass costs a file read rather than a decode. A part that
// cannot be read plays as silence, said once in the log.
class WaveFileClip : public BlockedFrames {
  public:
    // Null, with the reason in `error` (what the file is or lacks, to follow
    // its name), unless it is a whole WAV of 16-bit PCM with up to
    // SampleCursor::kMaxChannels channels.
    static std::unique_ptr<WaveFileClip> open(const std::filesystem::path& file,
                                              std::string& error);
    ~WaveFileClip() override;
    WaveFileClip(const WaveFileClip&) = delete;
    WaveFileClip& operator=(const WaveFileClip&) = delete;

    int channels() const override { return channels_; }
    int rate() const override { return rate_; }
    std::size_t frames() const override { return frames_; }

  private:
    WaveFileClip() = default;
    std::size_t readBlock(std::size_t first, std::int16_t* out, std::size_t frames) override;
    std::string unreadable() const override { return name_ + " cannot be read there"; }

    std::FILE* file_ = nullptr;
    std::string name_;
    int channels_ = 0;
    int rate_ = 0;
    std::size_t frames_ = 0;
    std::int64_t dataOffset_ = 0;
};

// Writes a clip's frames as such a file, all at once under another name
// first, so that a file cut short by a failure is never taken for whole.
bool writeWaveFile(const std::filesystem::path& file, const PcmClip& clip, std::string& error);

}  // namespace flagtable
