#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// A burst of particles from the object's position, drawn by the backend.
class ParticleEffect : public Component {
public:
    Drawn<int> count{*this, 80};
    Drawn<float> lifetime{*this, 1.5f};
    Drawn<float> speed{*this, 400};  // units per second
    Drawn<Color> startColor{*this, {1, 0.85f, 0.2f, 1}};
    Drawn<Color> endColor{*this, {1, 1, 1, 0}};

    void play();
    void stop();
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
