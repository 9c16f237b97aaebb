#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sample_cursor.h"
#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/voice_channels.h"

namespace flagtable {

class AudioDevice;
class DeviceOnDemand;
class MixerVoice;

// The sound output: a mixer of our own, one channel per playing voice (see
// mixer_voice.h), on two of SDL's audio devices. Each block the voices render
// in channel order, each scaled by its volume and added with clipping, as
// SDL_mixer did before, so that a voice can start anywhere, loop seamlessly,
// report its position and change pitch.
//
// Music (clips longer than a few seconds) plays on a device of large blocks,
// always open, whose audio thread wakes about five times a second; its
// start, stop and volume take effect up to a block later. Effects play on a
// quick device of small blocks that is open only while they play (see
// device_on_demand.h); where a second device cannot be opened they are mixed
// into the music's. Short clips are decoded whole. Music plays from its copy
// decoded when the program was built (decoded_music.h), read a block at a
// time; without one it keeps only its compressed bytes, and each voice
// decodes them while it plays. The first voice takes the stream that the
// load opened.
//
// Without a sound device voices run silent, their play heads moved by the
// frame time over clip lengths read from the files' last pages. Everything
// here belongs to the main thread but the channels, which the audio threads
// mix; the voices must be gone before the mixer.
class MixerAudio {
  public:
    // A clip file as loaded: decoded whole, or compressed for streaming.
    struct LoadedClip {
        std::shared_ptr<PcmClip> whole;
        std::filesystem::path decoded;         // the music's decoded copy, when it has one
        std::vector<std::uint8_t> compressed;  // otherwise its Ogg Vorbis bytes
        bool music = false;                    // played on the device of large blocks
        // The stream the load opened to check the music, for the first voice
        // to take on the main thread instead of opening its own in a frame.
        mutable std::unique_ptr<FrameSource> firstStream;
    };
    using ClipFuture = std::shared_future<std::shared_ptr<const LoadedClip>>;

    // Where the mix goes: nowhere (silent), to SDL's audio devices, or to
    // whoever asks for its blocks (render(); 44.1 kHz stereo).
    enum class Output { Silent, Devices, Caller };

    // Clips longer than this are music.
    static constexpr double kMusicLongerThanSeconds = 5;

    // On failure to open the devices the audio is silent and `error` says why.
    // Music's decoded copies are looked for in `decodedMusic` (none: empty).
    MixerAudio(Output output, std::string& error, std::filesystem::path decodedMusic = {});
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool audible() const { return audible_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // A voice for a clip file ("" or unreadable: a voice of no length).
    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile);
    // A voice over samples already decoded at the output format.
    std::unique_ptr<AudioVoice> createVoice(std::shared_ptr<PcmClip> clip);
    std::unique_ptr<AudioVoice> createVoice(ClipFuture clip);
    // Moves silent voices, releases the channels of voices that ended and
    // closes the effects' device once it has gone unused a while.
    void advance(double seconds);

    // With Output::Caller: the next interleaved samples of the music's or the
    // effects' mix, as the two devices would play them.
    void renderMusic(std::span<std::int16_t> out) { music_.mix(out.data(), out.size()); }
    void renderEffects(std::span<std::int16_t> out) { effects_.mix(out.data(), out.size()); }

  private:
    friend class MixerVoice;
    bool openDevices(std::string& error);
    // Clips load on worker threads from the moment a voice asks; a voice
    // waits for its clip only when it first plays.
    ClipFuture loadClip(const std::string& file);
    LoadedClip load(const std::string& file) const;
    // The music's decoded copy when there is one with the stream's frames.
    std::unique_ptr<FrameSource> openDecoded(const std::string& file,
                                             const std::vector<std::uint8_t>& compressed,
                                             const StreamedClip& stream,
                                             std::filesystem::path& decoded) const;
    // A stream of its own for another voice of the same music.
    static std::unique_ptr<FrameSource> openStream(const LoadedClip& clip, std::string& error);
    std::shared_ptr<PcmClip> silence() const;
    // Where a voice that starts is mixed; the effects' device opens for it.
    VoiceChannels& channelsFor(bool music);

    bool audible_ = false;
    int rate_ = 44100;
    int channels_ = 2;
    std::filesystem::path decodedMusic_;
    VoiceChannels music_;
    VoiceChannels effects_;
    std::unique_ptr<AudioDevice> musicDevice_;
    std::unique_ptr<DeviceOnDemand> effectsDevice_;
    std::map<std::string, ClipFuture> clips_;
    std::vector<MixerVoice*> voices_;
};

}  // namespace flagtable
