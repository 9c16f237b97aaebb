#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/released_aside.h"
#include "platform/sdl/sample_cursor.h"

namespace flagtable {

class VoiceChannels;

// One voice of the mixer: a play head over a clip, owned by the game, made by
// and registered with its MixerAudio (which must outlive it). Its clip loads
// on a worker and is waited for only at the first play. While it plays it
// sits in a channel of the music's output (a long clip) or the effects'; the
// audio thread renders it there under the channels' lock and the voice's
// own, which guards the play head. A change of volume ramps across the next
// block, from the volume the last block ended at.
class MixerVoice : public AudioVoice {
  public:
    MixerVoice(MixerAudio& audio, MixerAudio::ClipFuture clip);
    ~MixerVoice() override;

    void play(float fromSeconds) override;
    void stop() override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setLoop(bool loop) override;
    float position() const override;
    bool playing() const override;

    // The frame time: moves a silent voice, frees the channel of one that ended.
    void advance(double seconds);
    // On the audio thread: the voice's next frames added to the block.
    void mixInto(std::int16_t* out, std::vector<std::int16_t>& block);

  private:
    void ready();
    bool looping() const;
    void decodeWhole();
    void takeWhole();
    // The clip decoded whole, if the voice held it.
    std::shared_ptr<FrameSource> dropWhole();
    void halt();

    MixerAudio& audio_;
    MixerAudio::ClipFuture pending_;
    std::shared_ptr<FrameSource> clip_;  // set at the first play, then read by the audio thread
    std::shared_ptr<FrameSource> stream_;
    bool music_ = false;
    std::future<std::shared_ptr<PcmClip>> whole_;
    bool wholeWanted_ = false;
    mutable std::mutex mutex_;
    SampleCursor cursor_;
    std::atomic<int> mixVolume_ = kFullMixVolume;
    int mixedVolume_ = kFullMixVolume;  // where the last block ended; the audio thread's
    VoiceChannels* channels_ = nullptr;
    int channel_ = -1;
    ReleasedAside releasedAside_;
};

}  // namespace flagtable
