#include "platform/particle_effect.h"

namespace flagtable {

void ParticleEffect::play() {
    playing_ = true;
    elapsed_ = 0;
    ++timesPlayed_;
}

void ParticleEffect::advance(float seconds) {
    if (!playing_) return;
    elapsed_ += seconds;
    if (elapsed_ > lifetime) playing_ = false;
}

}  // namespace flagtable
