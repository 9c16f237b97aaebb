/*
 * Plays a clip by moving a fractional frame position over it, copying frames straight when the
 * step is exactly 1 from a whole frame and interpolating one frame at a time otherwise. Each pass
 * of the render loop first wraps or stops the position at the clip's end, and the reads rely on
 * that to index below its length. The cursor keeps no clip, so a position only has meaning with
 * the clip it was started on.
 */
#include "platform/sdl/sample_cursor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flagtable {

void FrameSource::frame(std::size_t index, std::int16_t* out) {
    const auto ch = static_cast<std::size_t>(channels());
    const std::span<const std::int16_t> one = run(index, 1);
    if (one.empty()) {
        std::fill(out, out + ch, std::int16_t{0});
    } else {
        std::copy_n(one.begin(), ch, out);
    }
}

std::span<const std::int16_t> PcmClip::run(std::size_t index, std::size_t count) {
    if (samples.empty()) return {};
    const auto ch = static_cast<std::size_t>(channelCount);
    // Nothing is clamped here: the caller keeps index + count within the samples held. In stereo,
    // 5 frames from index 10 are samples 20 to 29.
    return std::span<const std::int16_t>(samples).subspan(index * ch, count * ch);
}

void SampleCursor::start(const FrameSource& clip, double fromSeconds) {
    position_ = std::max(0.0, fromSeconds) * clip.rate();
    // A start at or past the end leaves the cursor stopped, even when looping.
    playing_ = position_ < static_cast<double>(clip.frames());
    if (!playing_) position_ = 0;
}

void SampleCursor::stop() {
    playing_ = false;
    position_ = 0;
}

void SampleCursor::setPitch(float pitch) {
    // The sign is dropped, so playback never runs backwards; a pitch of 0 repeats the same spot.
    step_ = std::abs(static_cast<double>(pitch));
}

double SampleCursor::positionSeconds(const FrameSource& clip) const {
    return clip.rate() > 0 ? position_ / clip.rate() : 0.0;
}

bool SampleCursor::onClip(double length) {
    if (playing_ && position_ >= length) {
        if (loop_ && length > 0) {
            // Keeps the overshoot, so the loop stays in time: 100.5 in a clip of 100 frames
            // becomes 0.5.
            position_ = std::fmod(position_, length);
        } else {
            playing_ = false;
            position_ = 0;
        }
    }
    return playing_;
}

void SampleCursor::interpolate(FrameSource& clip, std::int16_t* out) {
    const int channels = std::min(clip.channels(), kMaxChannels);
    const std::size_t clipFrames = clip.frames();
    std::array<std::int16_t, kMaxChannels> a{}, b{};
    const auto i0 = static_cast<std::size_t>(position_);
    std::size_t i1 = i0 + 1;
    // The last frame blends towards the first when looping, otherwise towards itself.
    if (i1 >= clipFrames) i1 = loop_ ? 0 : i0;
    clip.frame(i0, a.data());
    clip.frame(i1, b.data());
    const double t = position_ - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
        const double from = a[c], to = b[c];
        // At position 10.25, samples 100 and 200 give 125. The result lies between the two, so it
        // fits 16 bits.
        out[c] = static_cast<std::int16_t>(std::lround(from + (to - from) * t));
    }
}

std::size_t SampleCursor::copyRun(FrameSource& clip, std::int16_t* out, std::size_t f,
                                  std::size_t frames) {
    const auto channels = static_cast<std::size_t>(std::min(clip.channels(), kMaxChannels));
    const auto at = static_cast<std::size_t>(position_);
    // The source may return fewer frames than asked; the render loop comes back for the rest.
    const std::span<const std::int16_t> run =
        clip.run(at, std::min(frames - f, clip.frames() - at));
    if (run.empty() || channels != static_cast<std::size_t>(clip.channels())) {
        interpolate(clip, out + f * channels);
        return 1;
    }
    std::copy(run.begin(), run.end(), out + f * channels);
    return run.size() / channels;
}

void SampleCursor::render(FrameSource& clip, std::int16_t* out, std::size_t frames) {
    const int channels = std::min(clip.channels(), kMaxChannels);
    const double length = static_cast<double>(clip.frames());
    for (std::size_t f = 0; f < frames;) {
        if (!onClip(length)) {
            if (out) std::fill(out + f * channels, out + frames * channels, std::int16_t{0});
            return;
        }
        std::size_t done = 1;
        if (copiesRuns()) {
            const auto at = static_cast<std::size_t>(position_);
            // Without output the clip is not read, and the head skips to the end of the request or
            // of the clip.
            done = out ? copyRun(clip, out, f, frames) : std::min(frames - f, clip.frames() - at);
        } else if (out) {
            interpolate(clip, out + f * channels);
        }
        // This may land on the clip's end; the wrap or stop waits for the next pass, so playing()
        // can stay true until the next render.
        position_ += step_ * static_cast<double>(done);
        f += done;
    }
}

}  // namespace flagtable
