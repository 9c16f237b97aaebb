#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sample_cursor.h"

struct Mix_Chunk;

namespace flagtable {

// The sound output: one SDL_mixer channel per voice. Each channel plays a
// silent carrier chunk whose samples an effect replaces with the voice's own,
// so that a voice can start anywhere, loop seamlessly, report its position
// and change pitch. Short clips (effects) are decoded whole; longer ones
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
    int acquireChannel();
    void releaseChannel(int channel);

    bool open_ = false;
    int rate_ = 44100;
    int channels_ = 2;
    Mix_Chunk* carrier_ = nullptr;
    std::vector<std::uint8_t> carrierBytes_;
    std::vector<int> freeChannels_;
    int allocated_ = 0;
    std::map<std::string, ClipFuture> clips_;
    std::vector<class MixerVoice*> voices_;
};

}  // namespace flagtable
