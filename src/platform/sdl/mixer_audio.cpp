#include "platform/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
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

void addScaled(std::int16_t* out, std::span<const std::int16_t> voice, int volume) {
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const int scaled = voice[i] * volume / kFullMixVolume;
        out[i] = static_cast<std::int16_t>(std::clamp(out[i] + scaled, -32768, 32767));
    }
}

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
        if (audio_.open_ && cursor_.playing()) channel_ = audio_.startMixing(this);
        if (looping()) decodeWhole();
    }
    void stop() override {
        halt();
        std::lock_guard lock(mutex_);
        cursor_.stop();
        dropWhole();
    }
    void setVolume(float volume) override {
        mixVolume_ = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * kFullMixVolume));
    }
    void setPitch(float pitch) override {
        std::lock_guard lock(mutex_);
        cursor_.setPitch(pitch);
    }
    void setLoop(bool loop) override {
        {
            std::lock_guard lock(mutex_);
            cursor_.setLoop(loop);
        }
        if (loop && playing()) decodeWhole();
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
        takeWhole();
    }

    void ready() {
        if (clip_) return;
        const auto loaded = pending_.get();
        if (loaded->whole) {
            clip_ = loaded->whole;
            return;
        }
        std::string error;
        stream_ = StreamedClip::open(loaded->compressed, error);
        clip_ = stream_;
        if (!clip_) {
            SDL_Log("flagtable: a clip plays silent: %s", error.c_str());
            clip_ = emptyClip(audio_.rate_, audio_.channels_);
        }
    }

    // On the audio thread: the voice's next frames added to the block.
    void mixInto(std::int16_t* out, std::vector<std::int16_t>& block) {
        // Music switched off still moves on, without being decoded.
        const int volume = mixVolume_;
        {
            std::lock_guard lock(mutex_);
            const auto frames = block.size() / static_cast<std::size_t>(clip_->channels());
            cursor_.render(*clip_, volume > 0 ? block.data() : nullptr, frames);
        }
        if (volume > 0) addScaled(out, block, volume);
    }

  private:
    bool looping() const {
        std::lock_guard lock(mutex_);
        return cursor_.looping();
    }
    // Music that loops would be decoded again on every pass: a worker decodes
    // it whole once, and it plays from memory from then on, until it stops.
    void decodeWhole() {
        if (!stream_ || clip_ != stream_) return;
        wholeWanted_ = true;
        if (whole_.valid()) return;
        whole_ = std::async(std::launch::async, [loaded = pending_.get()] {
            std::string error;
            return StreamedClip::decodeWhole(loaded->compressed, error);
        });
    }
    void takeWhole() {
        if (!whole_.valid() ||
            whole_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        std::shared_ptr<PcmClip> whole = whole_.get();
        std::lock_guard lock(mutex_);
        // The same frames at the same rate: the play head carries over.
        if (wholeWanted_ && whole && whole->frames() == stream_->frames() && cursor_.playing())
            clip_ = std::move(whole);
    }
    // With the lock held.
    void dropWhole() {
        if (stream_) clip_ = stream_;
        wholeWanted_ = false;
    }

    void halt() {
        if (channel_ < 0) return;
        audio_.stopMixing(channel_);
        channel_ = -1;
    }

    MixerAudio& audio_;
    MixerAudio::ClipFuture pending_;
    std::shared_ptr<FrameSource> clip_;  // set at the first play, then read by the audio thread
    std::shared_ptr<FrameSource> stream_;
    std::future<std::shared_ptr<PcmClip>> whole_;
    bool wholeWanted_ = false;
    mutable std::mutex mutex_;
    SampleCursor cursor_;
    std::atomic<int> mixVolume_ = kFullMixVolume;
    int channel_ = -1;
};

MixerAudio::MixerAudio(bool openDevice, std::string& error) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    // 46 ms a block: half the wake-ups of 1024 frames, still well within what
    // players take for the same moment as the picture.
    wanted.samples = 2048;
    wanted.callback = &MixerAudio::mix;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_ = got.freq;
    channels_ = got.channels;
    voiceBlock_.resize(static_cast<std::size_t>(got.samples) * got.channels);
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::startMixing(MixerVoice* voice) {
    SDL_LockAudioDevice(device_);
    int channel = static_cast<int>(channelVoices_.size());
    if (freeChannels_.empty()) {
        channelVoices_.push_back(voice);
    } else {
        channel = freeChannels_.back();
        freeChannels_.pop_back();
        channelVoices_[static_cast<std::size_t>(channel)] = voice;
    }
    SDL_UnlockAudioDevice(device_);
    return channel;
}

void MixerAudio::stopMixing(int channel) {
    SDL_LockAudioDevice(device_);
    channelVoices_[static_cast<std::size_t>(channel)] = nullptr;
    freeChannels_.push_back(channel);
    SDL_UnlockAudioDevice(device_);
}

void SDLCALL MixerAudio::mix(void* self, Uint8* stream, int length) {
    auto& audio = *static_cast<MixerAudio*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const auto samples = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    std::fill(out, out + samples, std::int16_t{0});
    audio.voiceBlock_.resize(samples);
    for (MixerVoice* voice : audio.channelVoices_)
        if (voice) voice->mixInto(out, audio.voiceBlock_);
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
