/*
 * Mixes 16-bit voices into one output block and hands out the channel numbers they are registered
 * under. mix silences the block, then addTo lets each registered voice add itself, first here and
 * then in the guest if there is one. The table is changed and walked under the mutex, so remove
 * waits for a pass in progress.
 */
#include "platform/sdl/voice_channels.h"

#include <algorithm>

#include "platform/sdl/mixer_voice.h"

namespace flagtable {
namespace {

// Steps of gain between two mix volumes: a ramp of 128ths would still step.
constexpr int kGainSteps = 256;

// Saturates instead of wrapping: 30000 + 10000 gives 32767, not -25536.
std::int16_t clipped(int sample) {
    return static_cast<std::int16_t>(std::clamp(sample, -32768, 32767));
}

}  // namespace

void addScaled(std::int16_t* out, std::span<const std::int16_t> voice, int volume) {
    for (std::size_t i = 0; i < voice.size(); ++i)
        out[i] = clipped(out[i] + voice[i] * volume / kFullMixVolume);
}

void addRamped(std::int16_t* out, std::span<const std::int16_t> voice, int channels, int from,
               int to) {
    const auto width = static_cast<std::size_t>(channels);
    const auto frames = static_cast<long>(voice.size() / width);
    for (long f = 0; f < frames; ++f) {
        // The last frame stops a step short of `to`: from 0 to 128 over 4 frames gives 0, 8192,
        // 16384, 24576.
        const auto gain =
            static_cast<int>(from * kGainSteps + (to - from) * kGainSteps * f / frames);
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t i = static_cast<std::size_t>(f) * width + c;
            out[i] = clipped(out[i] + voice[i] * gain / (kFullMixVolume * kGainSteps));
        }
    }
}

int VoiceChannels::add(MixerVoice* voice) {
    std::lock_guard lock(mutex_);
    if (freeChannels_.empty()) {
        voices_.push_back(voice);
        return static_cast<int>(voices_.size()) - 1;
    }
    const int channel = freeChannels_.back();
    freeChannels_.pop_back();
    voices_[static_cast<std::size_t>(channel)] = voice;
    return channel;
}

void VoiceChannels::remove(int channel) {
    std::lock_guard lock(mutex_);
    // Emptied, not erased: the other voices' channel numbers are indices into this table.
    voices_[static_cast<std::size_t>(channel)] = nullptr;
    freeChannels_.push_back(channel);
}

bool VoiceChannels::empty() const {
    std::lock_guard lock(mutex_);
    // A removed slot stays in the table and is listed free, so equal sizes mean no voice is left.
    return freeChannels_.size() == voices_.size();
}

void VoiceChannels::mix(std::int16_t* out, std::size_t samples) {
    std::fill(out, out + samples, std::int16_t{0});
    addTo(out, samples);
    if (VoiceChannels* guest = guest_) guest->addTo(out, samples);
}

void VoiceChannels::addTo(std::int16_t* out, std::size_t samples) {
    std::lock_guard lock(mutex_);
    voiceBlock_.resize(samples);
    for (MixerVoice* voice : voices_)
        if (voice) voice->mixInto(out, voiceBlock_);
}

}  // namespace flagtable
