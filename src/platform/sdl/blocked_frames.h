#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/sample_cursor.h"

namespace flagtable {

// Frames from somewhere slower than memory (a decoder, a file), taken a
// block at a time on whichever thread reads them, with the first frame kept
// at hand: a loop reads it right after the last. Once a block cannot be
// read, the rest plays as silence, said once in the log.
class BlockedFrames : public FrameSource {
  public:
    std::span<const std::int16_t> run(std::size_t index, std::size_t count) final;

  protected:
    // Sizes the block for channels() and reads the first one.
    void begin(std::size_t blockFrames);
    // Up to `frames` frames from `first` into `out`; how many there were.
    virtual std::size_t readBlock(std::size_t first, std::int16_t* out, std::size_t frames) = 0;
    // Why the frames from a block on cannot be read, for the log.
    virtual std::string unreadable() const = 0;

  private:
    void readBlockAt(std::size_t first);

    std::array<std::int16_t, SampleCursor::kMaxChannels> firstFrame_{};
    std::vector<std::int16_t> block_;
    std::size_t blockStart_ = 0;
    std::size_t blockFrames_ = 0;
    bool unreadable_ = false;
};

}  // namespace flagtable
