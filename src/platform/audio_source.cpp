/*
 * Plays a clip through a backend voice that is made once, in `awake` or at the first play, stop,
 * volume or pitch call if that comes earlier. Volume and pitch are kept here as well, so a new
 * voice starts with them.
 */
#include "platform/audio_source.h"

#include <algorithm>
#include <filesystem>

#include "platform/number_format.h"
#include "platform/runtime.h"

namespace flagtable {

void AudioSource::awake() { voice(); }

AudioVoice* AudioSource::voice() {
    if (voice_) return voice_.get();
    // Stays empty for an empty or unresolved path, and a voice is asked for all the same. A
    // resolved but missing clip is logged, not refused.
    std::string file;
    if (!clipPath_.empty()) {
        if (auto resolved = runtime().resources().resolve(clipPath_, ".ogg")) {
            file = resolved->string();
            if (!runtime().backend().assetAvailable(*resolved))
                runtime().log("Missing sound clip: " + clipPath_);
        }
    }
    voice_ = runtime().backend().createVoice(file);
    voice_->setLoop(loop_);
    voice_->setVolume(volume_);
    voice_->setPitch(pitch_);
    return voice_.get();
}

void AudioSource::playFrom(float seconds) {
    runtime().trace("sound play " + gameObject().name() + " " + formatNumber(seconds));
    voice()->play(seconds);
}

void AudioSource::stop() {
    runtime().trace("sound stop " + gameObject().name());
    voice()->stop();
}

void AudioSource::setVolume(float volume) {
    setVolumeStep(volume);
    runtime().trace("sound volume " + gameObject().name() + " " + formatNumber(volume_));
}

void AudioSource::setVolumeStep(float volume) {
    // 1.3 becomes 1, and `setVolume` traces the value after this clamp.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    voice()->setVolume(volume_);
}

void AudioSource::announceFade(float duration, float target) {
    runtime().trace("sound fade " + gameObject().name() + " " + formatNumber(duration) + " " +
                    formatNumber(target));
}

void AudioSource::setPitch(float pitch) {
    pitch_ = pitch;
    runtime().trace("sound pitch " + gameObject().name() + " " + formatNumber(pitch));
    voice()->setPitch(pitch);
}

// Asking does not make a voice: without one the position is 0.
float AudioSource::position() const { return voice_ ? voice_->position() : 0.0f; }

bool AudioSource::playing() const { return voice_ && voice_->playing(); }

}  // namespace flagtable
