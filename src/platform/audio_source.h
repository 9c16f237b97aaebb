#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/scene_object.h"

namespace flagtable {

// A sound on a scene object: a clip under the asset folder played through a
// backend voice. Operations are traced under the object's name.
class AudioSource : public Component {
public:
    explicit AudioSource(std::string clipPath = {}, bool loop = false)
        : clipPath_(std::move(clipPath)), loop_(loop) {}

    const std::string& clipPath() const { return clipPath_; }
    bool loop() const { return loop_; }

    void playFrom(float seconds);
    void stop();
    float volume() const { return volume_; }
    void setVolume(float volume);
    // A fade step: changes the volume without a trace line of its own.
    void setVolumeStep(float volume);
    // Traces a fade that starts now; the steps follow through setVolumeStep.
    void announceFade(float duration, float target);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    float position() const;
    bool playing() const;

protected:
    void awake() override;

private:
    AudioVoice* voice();
    std::string clipPath_;
    bool loop_;
    float volume_ = 1;
    float pitch_ = 1;
    std::unique_ptr<AudioVoice> voice_;
};

}  // namespace flagtable
