#include "platform/sdl/mixer_voice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/voice_channels.h"

namespace flagtable {

MixerVoice::MixerVoice(MixerAudio& audio, MixerAudio::ClipFuture clip)
    : audio_(audio), pending_(std::move(clip)) {
    audio_.voices_.push_back(this);
}

MixerVoice::~MixerVoice() {
    halt();
    std::erase(audio_.voices_, this);
}

void MixerVoice::play(float fromSeconds) {
    halt();
    ready();
    {
        std::lock_guard lock(mutex_);
        cursor_.start(*clip_, fromSeconds);
    }
    if (audio_.audible() && cursor_.playing()) {
        // A voice starts at its volume; only changes while it plays ramp.
        mixedVolume_ = mixVolume_;
        channels_ = &audio_.channelsFor(music_);
        channel_ = channels_->add(this);
    }
    if (looping()) decodeWhole();
}

void MixerVoice::stop() {
    halt();
    std::shared_ptr<FrameSource> dropped;
    {
        std::lock_guard lock(mutex_);
        cursor_.stop();
        dropped = dropWhole();
    }
    // A whole song's frames are megabytes.
    if (dropped && dropped.use_count() == 1) releasedAside_.release(std::move(dropped));
}

void MixerVoice::setVolume(float volume) {
    mixVolume_ = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * kFullMixVolume));
}

void MixerVoice::setPitch(float pitch) {
    std::lock_guard lock(mutex_);
    cursor_.setPitch(pitch);
}

void MixerVoice::setLoop(bool loop) {
    {
        std::lock_guard lock(mutex_);
        cursor_.setLoop(loop);
    }
    if (loop && playing()) decodeWhole();
}

float MixerVoice::position() const {
    std::lock_guard lock(mutex_);
    return clip_ ? static_cast<float>(cursor_.positionSeconds(*clip_)) : 0.0f;
}

bool MixerVoice::playing() const {
    std::lock_guard lock(mutex_);
    return cursor_.playing();
}

void MixerVoice::advance(double seconds) {
    if (!clip_) return;  // never played
    if (!audio_.audible()) {
        std::lock_guard lock(mutex_);
        const auto frames = static_cast<std::size_t>(std::llround(seconds * clip_->rate()));
        cursor_.render(*clip_, nullptr, frames);
    } else if (channel_ >= 0 && !playing()) {
        halt();
    }
    takeWhole();
}

void MixerVoice::mixInto(std::int16_t* out, std::vector<std::int16_t>& block) {
    const int from = mixedVolume_;
    const int to = mixVolume_;
    // Music switched off still moves on, without being decoded.
    const bool heard = from > 0 || to > 0;
    int channels = 0;
    {
        std::lock_guard lock(mutex_);
        channels = clip_->channels();
        const auto frames = block.size() / static_cast<std::size_t>(channels);
        cursor_.render(*clip_, heard ? block.data() : nullptr, frames);
    }
    if (from == to) {
        if (heard) addScaled(out, block, to);
    } else {
        addRamped(out, block, channels, from, to);
    }
    mixedVolume_ = to;
}

void MixerVoice::ready() {
    if (clip_) return;
    const auto loaded = pending_.get();
    music_ = loaded->music;
    if (loaded->whole) {
        clip_ = loaded->whole;
        return;
    }
    std::string error;
    stream_ = loaded->firstStream ? std::move(loaded->firstStream)
                                  : MixerAudio::openStream(*loaded, error);
    clip_ = stream_;
    if (!clip_) {
        SDL_Log("flagtable: a clip plays silent: %s", error.c_str());
        clip_ = audio_.silence();
    }
}

bool MixerVoice::looping() const {
    std::lock_guard lock(mutex_);
    return cursor_.looping();
}

// Music that loops would be decoded again on every pass: a worker decodes it
// whole once, and it plays from memory from then on, until it stops. A
// decoded copy costs no more on a later pass than on the first.
void MixerVoice::decodeWhole() {
    if (!stream_ || clip_ != stream_ || pending_.get()->compressed.empty()) return;
    wholeWanted_ = true;
    if (whole_.valid()) return;
    whole_ = std::async(std::launch::async, [loaded = pending_.get()] {
        std::string error;
        return StreamedClip::decodeWhole(loaded->compressed, error);
    });
}

void MixerVoice::takeWhole() {
    if (!whole_.valid() || whole_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    std::shared_ptr<PcmClip> whole = whole_.get();
    std::lock_guard lock(mutex_);
    // The same frames at the same rate: the play head carries over.
    if (wholeWanted_ && whole && whole->frames() == stream_->frames() && cursor_.playing())
        clip_ = std::move(whole);
}

// With the lock held.
std::shared_ptr<FrameSource> MixerVoice::dropWhole() {
    wholeWanted_ = false;
    if (!stream_ || clip_ == stream_) return nullptr;
    return std::exchange(clip_, stream_);
}

void MixerVoice::halt() {
    if (channel_ < 0) return;
    channels_->remove(channel_);
    channel_ = -1;
}

}  // namespace flagtable
