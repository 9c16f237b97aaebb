#include "platform/sdl/sample_cursor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flagtable {

void PcmClip::frame(std::size_t index, std::int16_t* out) {
    const auto ch = static_cast<std::size_t>(channelCount);
    if (samples.empty()) {
        std::fill(out, out + ch, std::int16_t{0});
    } else {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(index * ch), ch, out);
    }
}

void SampleCursor::start(const FrameSource& clip, double fromSeconds) {
    position_ = std::max(0.0, fromSeconds) * clip.rate();
    playing_ = position_ < static_cast<double>(clip.frames());
    if (!playing_) position_ = 0;
}

void SampleCursor::stop() {
    playing_ = false;
    position_ = 0;
}

void SampleCursor::setPitch(float pitch) {
    step_ = std::abs(static_cast<double>(pitch));
}

double SampleCursor::positionSeconds(const FrameSource& clip) const {
    return clip.rate() > 0 ? position_ / clip.rate() : 0.0;
}

void SampleCursor::render(FrameSource& clip, std::int16_t* out, std::size_t frames) {
    const int channels = std::min(clip.channels(), kMaxChannels);
    const std::size_t clipFrames = clip.frames();
    const double length = static_cast<double>(clipFrames);
    std::array<std::int16_t, kMaxChannels> a{}, b{};
    for (std::size_t f = 0; f < frames; ++f) {
        if (playing_ && position_ >= length) {
            if (loop_ && length > 0) {
                position_ = std::fmod(position_, length);
            } else {
                playing_ = false;
                position_ = 0;
            }
        }
        if (!playing_) {
            if (out) std::fill(out + f * channels, out + frames * channels, std::int16_t{0});
            return;
        }
        if (out) {
            const auto i0 = static_cast<std::size_t>(position_);
            std::size_t i1 = i0 + 1;
            if (i1 >= clipFrames) i1 = loop_ ? 0 : i0;
            clip.frame(i0, a.data());
            clip.frame(i1, b.data());
            const double t = position_ - static_cast<double>(i0);
            for (int c = 0; c < channels; ++c) {
                const double from = a[c], to = b[c];
                out[f * channels + c] =
                    static_cast<std::int16_t>(std::lround(from + (to - from) * t));
            }
        }
        position_ += step_;
    }
}

}  // namespace flagtable
