/*
 * Serves sample frames out of one buffered block, refilled when a request falls outside it. A read
 * that yields nothing before the end turns off further reads for good.
 */
#include "platform/sdl/blocked_frames.h"

#include <SDL.h>

#include <algorithm>

namespace flagtable {

void BlockedFrames::begin(std::size_t blockFrames) {
    const auto ch = static_cast<std::size_t>(channels());
    block_.resize(blockFrames * ch);
    readBlockAt(0);
    std::copy_n(block_.begin(), std::min(ch, firstFrame_.size()), firstFrame_.begin());
}

std::span<const std::int16_t> BlockedFrames::run(std::size_t index, std::size_t count) {
    const auto ch = static_cast<std::size_t>(channels());
    // Gives a single frame whatever the count, so looping back needs no read of the first block.
    if (index == 0) return std::span<const std::int16_t>(firstFrame_).first(ch);
    const auto inBlock = [&] { return index >= blockStart_ && index < blockStart_ + blockFrames_; };
    if (!inBlock() && !unreadable_) readBlockAt(index);
    if (!inBlock()) return {};
    // With a block of 4096 frames starting at 4096, asking for 500 at 8000 gives 192; the caller
    // asks again for the rest.
    const std::size_t frames = std::min(count, blockStart_ + blockFrames_ - index);
    return std::span<const std::int16_t>(block_).subspan((index - blockStart_) * ch, frames * ch);
}

void BlockedFrames::readBlockAt(std::size_t first) {
    const auto ch = static_cast<std::size_t>(channels());
    // The inner minimum keeps the unsigned subtraction from wrapping when first lies past the end.
    const std::size_t wanted = std::min(block_.size() / ch, frames() - std::min(first, frames()));
    blockStart_ = first;
    blockFrames_ = wanted > 0 ? readBlock(first, block_.data(), wanted) : 0;
    if (blockFrames_ == 0 && first < frames()) {
        // No second try: a seek through a damaged file costs the audio thread dearly.
        unreadable_ = true;
        SDL_Log("flagtable: music plays silent from frame %zu: %s", first, unreadable().c_str());
    }
}

}  // namespace flagtable
