#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/media_probe.h"
#include "platform/sdl/streamed_clip.h"

namespace flagtable {
namespace {

// Longer clips stream: decoded whole, the music would take megabytes and a
// start-up's worth of decoding.
constexpr double kStreamLongerThanSeconds = 5;

std::shared_ptr<PcmClip> emptyClip(int rate, int channels) {
    auto clip = std::make_shared<PcmClip>();
    clip->sampleRate = rate;
    clip->channelCount = channels;
    return clip;
}

std::vector<std::uint8_t> readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class MixerVoice : public AudioVoice {
  public:
    MixerVoice(MixerAudio& audio, MixerAudio::ClipFuture clip)
        : audio_(audio), pending_(std::move(clip)) {
        audio_.voices_.push_back(this);
    }
    ~MixerVoice() override {
        halt();
        std::erase(audio_.voices_, this);
    }

    void play(float fromSeconds) override {
        halt();
        ready();
        {
            std::lock_guard lock(mutex_);
            cursor_.start(*clip_, fromSeconds);
        }
        if (!audio_.open_ || !cursor_.playing()) return;
        channel_ = audio_.acquireChannel();
        if (channel_ < 0) return;
        Mix_Volume(channel_, mixVolume());
        Mix_RegisterEffect(channel_, &MixerVoice::fill, nullptr, this);
        if (Mix_PlayChannel(channel_, audio_.carrier_, -1) < 0) halt();
    }
    void stop() override {
        halt();
        std::lock_guard lock(mutex_);
        cursor_.stop();
    }
    void setVolume(float volume) override {
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        if (channel_ >= 0) Mix_Volume(channel_, mixVolume());
    }
    void setPitch(float pitch) override {
        std::lock_guard lock(mutex_);
        cursor_.setPitch(pitch);
    }
    void setLoop(bool loop) override {
        std::lock_guard lock(mutex_);
        cursor_.setLoop(loop);
    }
    float position() const override {
        std::lock_guard lock(mutex_);
        return clip_ ? static_cast<float>(cursor_.positionSeconds(*clip_)) : 0.0f;
    }
    bool playing() const override {
        std::lock_guard lock(mutex_);
        return cursor_.playing();
    }

    void advance(double seconds) {
        if (!clip_) return;  // never played
        if (!audio_.open_) {
            std::lock_guard lock(mutex_);
            const auto frames = static_cast<std::size_t>(std::llround(seconds * clip_->rate()));
            cursor_.render(*clip_, nullptr, frames);
        } else if (channel_ >= 0 && !playing()) {
            halt();
        }
    }

  private:
    void ready() {
        if (clip_) return;
        const auto loaded = pending_.get();
        if (loaded->whole) {
            clip_ = loaded->whole;
            return;
        }
        std::string error;
        clip_ = StreamedClip::open(loaded->compressed, error);
        if (!clip_) {
            SDL_Log("flagtable: a clip plays silent: %s", error.c_str());
            clip_ = emptyClip(audio_.rate_, audio_.channels_);
        }
    }

    int mixVolume() const { return static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)); }

    void halt() {
        if (channel_ < 0) return;
        // Both wait for the audio thread, so no fill runs after them.
        Mix_HaltChannel(channel_);
        Mix_UnregisterEffect(channel_, &MixerVoice::fill);
        audio_.releaseChannel(channel_);
        channel_ = -1;
    }

    static void fill(int, void* stream, int length, void* self) {
        auto* voice = static_cast<MixerVoice*>(self);
        const auto frames = static_cast<std::size_t>(length) / sizeof(std::int16_t) /
                            static_cast<std::size_t>(voice->clip_->channels());
        std::lock_guard lock(voice->mutex_);
        voice->cursor_.render(*voice->clip_, static_cast<std::int16_t*>(stream), frames);
    }

    MixerAudio& audio_;
    MixerAudio::ClipFuture pending_;
    std::shared_ptr<FrameSource> clip_;  // set at the first play, then read by the audio thread
    mutable std::mutex mutex_;
    SampleCursor cursor_;
    float volume_ = 1;
    int channel_ = -1;
};

MixerAudio::MixerAudio(bool openDevice, std::string& error) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &channels_);
    if (format != AUDIO_S16SYS || channels_ < 1) {
        error = "unexpected audio format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(0);
    carrierBytes_.assign(4096 * sizeof(std::int16_t) * static_cast<std::size_t>(channels_), 0);
    carrier_ = Mix_QuickLoad_RAW(carrierBytes_.data(), static_cast<Uint32>(carrierBytes_.size()));
    open_ = carrier_ != nullptr;
    if (!open_) {
        error = Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_FreeChunk(carrier_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::acquireChannel() {
    if (freeChannels_.empty()) {
        const int channel = allocated_;
        allocated_ = Mix_AllocateChannels(allocated_ + 1);
        return channel < allocated_ ? channel : -1;
    }
    const int channel = freeChannels_.back();
    freeChannels_.pop_back();
    return channel;
}

void MixerAudio::releaseChannel(int channel) {
    freeChannels_.push_back(channel);
}

MixerAudio::ClipFuture MixerAudio::loadClip(const std::string& file) {
    if (auto it = clips_.find(file); it != clips_.end()) return it->second;
    ClipFuture clip = std::async(std::launch::async, [this, file] {
                          return std::make_shared<const LoadedClip>(load(file));
                      }).share();
    clips_.emplace(file, clip);
    return clip;
}

MixerAudio::LoadedClip MixerAudio::load(const std::string& file) const {
    LoadedClip clip;
    if (file.empty()) {
        clip.whole = emptyClip(rate_, channels_);
        return clip;
    }
    const auto seconds = oggVorbisDurationSeconds(file);
    if (!seconds) SDL_Log("flagtable: %s: no length (not a whole Ogg Vorbis file)", file.c_str());
    if (!open_) {
        // Silent, a clip needs only its length.
        clip.whole = emptyClip(rate_, channels_);
        clip.whole->frameCount =
            static_cast<std::size_t>(std::llround(seconds.value_or(0) * rate_));
        return clip;
    }
    std::vector<std::uint8_t> bytes = readBytes(file);
    std::string error;
    if (seconds.value_or(0) > kStreamLongerThanSeconds) {
        const auto stream = StreamedClip::open(bytes, error);
        if (stream && stream->rate() == rate_ && stream->channels() == channels_) {
            clip.compressed = std::move(bytes);
            return clip;
        }
    }
    clip.whole = decodeClip(bytes, rate_, channels_, error);
    if (!clip.whole) {
        SDL_Log("flagtable: %s plays silent: %s", file.c_str(), error.c_str());
        clip.whole = emptyClip(rate_, channels_);
    }
    return clip;
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(const std::string& clipFile) {
    return createVoice(loadClip(clipFile));
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(std::shared_ptr<PcmClip> clip) {
    std::promise<std::shared_ptr<const LoadedClip>> ready;
    ready.set_value(std::make_shared<const LoadedClip>(LoadedClip{std::move(clip), {}}));
    return createVoice(ready.get_future().share());
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(ClipFuture clip) {
    return std::make_unique<MixerVoice>(*this, std::move(clip));
}

void MixerAudio::advance(double seconds) {
    for (MixerVoice* voice : voices_) voice->advance(seconds);
}

}  // namespace flagtable
