#pragma once

#include <SDL_audio.h>

#include <memory>
#include <string>

namespace flagtable {

class VoiceChannels;

// Interleaved 16-bit samples at `rate`, `blockFrames` frames a block.
SDL_AudioSpec audioFormat(int rate, int channels, Uint16 blockFrames);

// One open SDL audio device, playing from the moment it opens: its callback
// mixes the channels it was given on SDL's audio thread, a block at a time.
// The channels must outlive it. Closing it (the destructor) waits for that
// thread to end, up to a block.
class AudioDevice {
  public:
    // `wanted` gives the format and block; null on failure, `error` saying why.
    static std::unique_ptr<AudioDevice> open(SDL_AudioSpec wanted, int allowedChanges,
                                             VoiceChannels& channels, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The format as opened.
    const SDL_AudioSpec& format() const { return format_; }

  private:
    AudioDevice(SDL_AudioDeviceID id, const SDL_AudioSpec& format) : id_(id), format_(format) {}
    static void SDLCALL mix(void* channels, Uint8* stream, int length);

    SDL_AudioDeviceID id_;
    SDL_AudioSpec format_;
};

}  // namespace flagtable
