/*
 * Opens the sound output, loads clips on worker threads and makes voices over them. A file name
 * leads through `loadClip` to a shared future, whose worker runs `load` to choose between silence,
 * a clip decoded whole and a stream. `channelsFor` gives a starting voice the music's or the
 * effects' mix. The constructor settles the rate and channel count before any clip loads, as the
 * workers read both without a lock.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/media_probe.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/decoded_music.h"
#include "platform/sdl/device_on_demand.h"
#include "platform/sdl/mixer_voice.h"
#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/wave_file_clip.h"

namespace flagtable {
namespace {

// 372 ms a block: music's start and volume may lag that much (a fade ramps
// across the blocks), and its audio thread wakes under three times a second.
constexpr Uint16 kMusicBlockFrames = 16384;
// 46 ms a block: half the wake-ups of 1024 frames, still well within what
// players take for the same moment as the picture.
constexpr Uint16 kEffectsBlockFrames = 2048;

// A file that cannot be opened gives no bytes rather than an error; the decoder then has to report
// it.
std::vector<std::uint8_t> readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

MixerAudio::MixerAudio(Output output, std::string& error, std::filesystem::path decodedMusic)
    : decodedMusic_(std::move(decodedMusic)) {
    // Only `Output::Devices` touches SDL here. With `Output::Caller` the mixer is audible without
    // a device, at the default rate and channels.
    audible_ = output == Output::Caller || (output == Output::Devices && openDevices(error));
}

MixerAudio::~MixerAudio() {
    // The music's device exists only if `openDevices` succeeded, so it also tells whether the
    // audio subsystem is ours to quit. The devices are reset by hand because members are destroyed
    // after this body, which would be after the quit.
    if (!musicDevice_) return;
    effectsDevice_.reset();
    musicDevice_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::openDevices(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    musicDevice_ = AudioDevice::open(
        audioFormat(rate_, channels_, kMusicBlockFrames),
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE, music_, error);
    if (!musicDevice_) {
        // Undone here because the destructor skips the quit when there is no music device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device may have chosen another format: asked for 44100 and given 48000, the mixer
    // decodes its clips at 48000 from then on.
    rate_ = musicDevice_->format().freq;
    channels_ = musicDevice_->format().channels;
    // In the music's format, which SDL converts for the device when it differs.
    effectsDevice_ = std::make_unique<DeviceOnDemand>(
        audioFormat(rate_, channels_, kEffectsBlockFrames), effects_,
        [this](const std::string& why) {
            SDL_Log("flagtable: effects play on the music's device (%s)", why.c_str());
            // Possible without conversion because both mixes have the same rate and channels.
            music_.mixInAlso(&effects_);
        });
    return true;
}

VoiceChannels& MixerAudio::channelsFor(bool music) {
    if (music) return music_;
    // Without devices there is nothing to request, and the voice simply joins the effects' mix.
    if (effectsDevice_) effectsDevice_->request();
    return effects_;
}

MixerAudio::ClipFuture MixerAudio::loadClip(const std::string& file) {
    // Each file is loaded once, and a failed load is remembered like any other. The map has no
    // lock, so calls must come from one thread.
    if (auto it = clips_.find(file); it != clips_.end()) return it->second;
    // The last copy of such a future waits for its worker when destroyed. `clips_` is declared
    // after the members that `load` reads, so they outlive a load still running.
    ClipFuture clip = std::async(std::launch::async, [this, file] {
                          return std::make_shared<const LoadedClip>(load(file));
                      }).share();
    clips_.emplace(file, clip);
    return clip;
}

MixerAudio::LoadedClip MixerAudio::load(const std::string& file) const {
    LoadedClip clip;
    if (file.empty()) {
        clip.whole = silence();
        return clip;
    }
    const auto seconds = oggVorbisDurationSeconds(file);
    if (!seconds) SDL_Log("flagtable: %s: no length (not a whole Ogg Vorbis file)", file.c_str());
    if (!audible_) {
        // Silent, a clip needs only its length.
        clip.whole = silence();
        // A length without samples: 2.5 seconds at 44100 make 110250 frames. An unknown length
        // counts as 0.
        clip.whole->frameCount =
            static_cast<std::size_t>(std::llround(seconds.value_or(0) * rate_));
        return clip;
    }
    std::vector<std::uint8_t> bytes = readBytes(file);
    std::string error;
    // Music streams: decoded whole, it would take megabytes and a start-up's
    // worth of decoding.
    clip.music = seconds.value_or(0) > kMusicLongerThanSeconds;
    if (clip.music) {
        auto stream = StreamedClip::open(bytes, error);
        // A stream must already match the output. Otherwise the music is decoded whole below, to
        // the output's rate and channels, and keeps its `music` mark.
        if (stream && stream->rate() == rate_ && stream->channels() == channels_) {
            clip.firstStream = openDecoded(file, bytes, *stream, clip.decoded);
            if (clip.firstStream) return clip;
            // Moved only now, since `openDecoded` needs the bytes to find the copy. When a copy is
            // used, the compressed bytes are not kept.
            clip.compressed = std::move(bytes);
            clip.firstStream = std::move(stream);
            return clip;
        }
    }
    clip.whole = decodeClip(bytes, rate_, channels_, error);
    // A clip that cannot be decoded still yields a clip, of no length, so that voices need no case
    // for failure.
    if (!clip.whole) {
        SDL_Log("flagtable: %s plays silent: %s", file.c_str(), error.c_str());
        clip.whole = silence();
    }
    return clip;
}

std::unique_ptr<FrameSource> MixerAudio::openDecoded(const std::string& file,
                                                     const std::vector<std::uint8_t>& compressed,
                                                     const StreamedClip& stream,
                                                     std::filesystem::path& decoded) const {
    if (decodedMusic_.empty()) return nullptr;
    decoded = decodedMusicFile(decodedMusic_, compressed);
    std::string error;
    auto copy = WaveFileClip::open(decoded, error);
    // A copy that differs from the stream in rate, channels or frame count is treated as if there
    // were none.
    if (copy && (copy->rate() != stream.rate() || copy->channels() != stream.channels() ||
                 copy->frames() != stream.frames())) {
        error = "holds another sound";
        copy.reset();
    }
    if (!copy) {
        SDL_Log("flagtable: %s is decoded as it plays: %s %s", file.c_str(), decoded.c_str(),
                error.c_str());
        // `openStream` takes a path that is not empty as the sign to read the copy, so it must not
        // stay set.
        decoded.clear();
    }
    return copy;
}

std::unique_ptr<FrameSource> MixerAudio::openStream(const LoadedClip& clip, std::string& error) {
    if (!clip.decoded.empty()) return WaveFileClip::open(clip.decoded, error);
    return StreamedClip::open(clip.compressed, error);
}

// A new clip each time, so that `load` can set a length on one without changing another.
std::shared_ptr<PcmClip> MixerAudio::silence() const {
    auto clip = std::make_shared<PcmClip>();
    clip->sampleRate = rate_;
    clip->channelCount = channels_;
    return clip;
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(const std::string& clipFile) {
    return createVoice(loadClip(clipFile));
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(std::shared_ptr<PcmClip> clip) {
    auto loaded = std::make_shared<LoadedClip>();
    loaded->whole = std::move(clip);
    // Samples at hand are wrapped in a future that is already fulfilled, so voices take every clip
    // the same way. `music` stays false, so it counts as an effect.
    std::promise<std::shared_ptr<const LoadedClip>> ready;
    ready.set_value(std::move(loaded));
    return createVoice(ready.get_future().share());
}

std::unique_ptr<AudioVoice> MixerAudio::createVoice(ClipFuture clip) {
    return std::make_unique<MixerVoice>(*this, std::move(clip));
}

void MixerAudio::advance(double seconds) {
    // The voices move first, so that the effects' device sees which channels are still in use. A
    // voice must not change `voices_` during this loop.
    for (MixerVoice* voice : voices_) voice->advance(seconds);
    if (effectsDevice_) effectsDevice_->advance(seconds, !effects_.empty());
}

}  // namespace flagtable
