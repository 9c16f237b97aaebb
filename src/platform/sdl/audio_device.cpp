/*
 * Opens an SDL output device and feeds it from a set of voice channels. SDL calls the static
 * callback with the channels as user data, and the callback passes the buffer on for mixing.
 */
#include "platform/sdl/audio_device.h"

#include <SDL.h>

#include "platform/sdl/voice_channels.h"

namespace flagtable {

SDL_AudioSpec audioFormat(int rate, int channels, Uint16 blockFrames) {
    SDL_AudioSpec format{};
    format.freq = rate;
    format.format = AUDIO_S16SYS;
    format.channels = static_cast<Uint8>(channels);
    format.samples = blockFrames;
    return format;
}

std::unique_ptr<AudioDevice> AudioDevice::open(SDL_AudioSpec wanted, int allowedChanges,
                                               VoiceChannels& channels, std::string& error) {
    wanted.callback = &AudioDevice::mix;
    wanted.userdata = &channels;
    SDL_AudioSpec got{};
    // The driver may alter whatever allowedChanges permits, so the format kept is the one
    // obtained.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, allowedChanges);
    if (id == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL opens devices paused; the callback starts only now.
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<AudioDevice>(new AudioDevice(id, got));
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(id_);
}

void SDLCALL AudioDevice::mix(void* channels, Uint8* stream, int length) {
    // SDL counts bytes: 2048 become 1024 samples, all channels together.
    static_cast<VoiceChannels*>(channels)->mix(
        reinterpret_cast<std::int16_t*>(stream),
        static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

}  // namespace flagtable
