#include "platform/sdl/sample_cursor.h"

#include <algorithm>
#include <cmath>

namespace flagtable {

void SampleCursor::start(const PcmClip& clip, double fromSeconds) {
    position_ = std::max(0.0, fromSeconds) * clip.rate;
    playing_ = position_ < static_cast<double>(clip.frames);
    if (!playing_) position_ = 0;
}

void SampleCursor::stop() {
    playing_ = false;
    position_ = 0;
}

void SampleCursor::setPitch(float pitch) {
    step_ = std::abs(static_cast<double>(pitch));
}

double SampleCursor::positionSeconds(const PcmClip& clip) const {
    return clip.rate > 0 ? position_ / clip.rate : 0.0;
}

void SampleCursor::render(const PcmClip& clip, std::int16_t* out, std::size_t frames) {
    const int channels = clip.channels;
    const double length = static_cast<double>(clip.frames);
    const bool hasSamples = !clip.samples.empty();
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
            if (i1 >= clip.frames) i1 = loop_ ? 0 : i0;
            const double t = position_ - static_cast<double>(i0);
            for (int c = 0; c < channels; ++c) {
                const double a = hasSamples ? clip.samples[i0 * channels + c] : 0;
                const double b = hasSamples ? clip.samples[i1 * channels + c] : 0;
                out[f * channels + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
            }
        }
        position_ += step_;
    }
}

}  // namespace flagtable
