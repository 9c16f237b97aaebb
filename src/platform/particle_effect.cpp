#include "platform/particle_effect.h"

namespace flagtable {

void ParticleEffect::play() {
    playing_ = true;
    elapsed_ = 0;
    ++timesPlayed_;
    markPictureChanged(*this);
}

void ParticleEffect::stop() {
    if (!playing_) return;
    playing_ = false;
    markPictureChanged(*this);
}

// Every step of a running burst is a new picture.
void ParticleEffect::advance(float seconds) {
    if (!playing_) return;
    elapsed_ += seconds;
    if (elapsed_ > lifetime) playing_ = false;
    markPictureChanged(*this);
}

}  // namespace flagtable
