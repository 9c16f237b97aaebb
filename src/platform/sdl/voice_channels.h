#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace flagtable {

class MixerVoice;

inline constexpr int kFullMixVolume = 128;

// Adds a voice's samples at `volume` (0..kFullMixVolume) to the block with
// clipping, sample for sample as SDL_mixer added its channels.
void addScaled(std::int16_t* out, std::span<const std::int16_t> voice, int volume);

// The same with the volume going evenly from `from` towards `to` across the
// block's frames (of `channels` samples each), so that a change of volume is
// heard as a ramp rather than a step; at one volume it adds what addScaled does.
void addRamped(std::int16_t* out, std::span<const std::int16_t> voice, int channels, int from,
               int to);

// The voices one output mixes, in channel order. The main thread adds and
// removes voices; the output's audio thread mixes them a block at a time with
// the lock held, so a voice is no longer mixed once remove() has returned.
// The voices of another output whose device could not be opened may be mixed
// in after these ones (a guest, set from any thread, for the mix's lifetime).
class VoiceChannels {
  public:
    int add(MixerVoice* voice);
    void remove(int channel);
    bool empty() const;
    // The next `samples` interleaved samples: these voices', then the guest's.
    void mix(std::int16_t* out, std::size_t samples);
    void mixInAlso(VoiceChannels* guest) { guest_ = guest; }

  private:
    void addTo(std::int16_t* out, std::size_t samples);

    mutable std::mutex mutex_;
    std::vector<MixerVoice*> voices_;  // by channel, null where free
    std::vector<int> freeChannels_;
    std::vector<std::int16_t> voiceBlock_;  // the audio thread's
    std::atomic<VoiceChannels*> guest_ = nullptr;
};

}  // namespace flagtable
