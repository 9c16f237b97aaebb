#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sample_cursor.h"

namespace flagtable {

inline constexpr int kFullMixVolume = 128;

// Adds a voice's samples at `volume` (0..kFullMixVolume) to the block with
// clipping, sample for sample as SDL_mixer added its channels.
void addScaled(std::int16_t* out, std::span<const std::int16_t> voice, int volume);

// The sound output: SDL's audio device and a mixer of our own, one channel
// per playing voice. Each audio block the voices render in channel order, each
// scaled by its volume and added with clipping, as SDL_mixer did before, so
// that a voice can start anywhere, loop seamlessly, report its position and
// change pitch. Short clips (effects) are decoded whole; longer ones
// (music) keep only their compressed bytes, and each voice decodes them while
// it plays. Without a sound device voices run silent, their play heads moved
// by the frame time over clip lengths read from the files' last pages.
class MixerAudio {
  public:
    // A clip file as loaded: decoded whole, or compressed for streaming.
    struct LoadedClip {
        std::shared_ptr<PcmClip> whole;
        std::vector<std::uint8_t> compressed;
    };
    using ClipFuture = std::shared_future<std::shared_ptr<const LoadedClip>>;

    // Opens the mixer when asked; on failure the audio is silent and `error` says why.
    MixerAudio(bool openDevice, std::string& error);
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool audible() const { return open_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // A voice for a clip file ("" or unreadable: a voice of no length).
    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile);
    // A voice over samples already decoded at the output format.
    std::unique_ptr<AudioVoice> createVoice(std::shared_ptr<PcmClip> clip);
    std::unique_ptr<AudioVoice> createVoice(ClipFuture clip);
    // Moves silent voices and releases the channels of voices that ended.
    void advance(double seconds);

  private:
    friend class MixerVoice;
    // Clips load on worker threads from the moment a voice asks; a voice
    // waits for its clip only when it first plays.
    ClipFuture loadClip(const std::string& file);
    LoadedClip load(const std::string& file) const;
    // A channel for the voice, mixed from the next audio block on.
    int startMixing(class MixerVoice* voice);
    // Returns when the audio thread no longer mixes the channel.
    void stopMixing(int channel);
    static void SDLCALL mix(void* self, Uint8* stream, int length);

    bool open_ = false;
    int rate_ = 44100;
    int channels_ = 2;
    SDL_AudioDeviceID device_ = 0;
    // By channel, null where free; changed with the device locked.
    std::vector<class MixerVoice*> channelVoices_;
    std::vector<int> freeChannels_;
    std::vector<std::int16_t> voiceBlock_;  // the audio thread's
    std::map<std::string, ClipFuture> clips_;
    std::vector<class MixerVoice*> voices_;
};

}  // namespace flagtable
