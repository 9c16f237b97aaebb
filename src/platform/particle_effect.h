#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// A burst of particles from the object's position, drawn by the backend.
class ParticleEffect : public Component {
public:
    int count = 80;
    float lifetime = 1.5f;
    float speed = 400;  // units per second
    Color startColor{1, 0.85f, 0.2f, 1};
    Color endColor{1, 1, 1, 0};

    void play();
    void stop() { playing_ = false; }
    bool playing() const { return playing_; }
    float elapsed() const { return elapsed_; }
    int timesPlayed() const { return timesPlayed_; }
    void advance(float seconds);

private:
    bool playing_ = false;
    float elapsed_ = 0;
    int timesPlayed_ = 0;
};

}  // namespace flagtable
