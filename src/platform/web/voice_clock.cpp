/*
 * Works out a clip position from a starting point, the time since it and the pitch, moving that
 * starting point forward whenever pitch or loop changes.
 */
#include "platform/web/voice_clock.h"

#include <algorithm>
#include <cmath>

namespace flagtable {

void VoiceClock::start(double now, double from) {
    from_ = std::max(0.0, from);
    since_ = now;
    playing_ = !length_ || from_ < *length_;
}

// Folds the elapsed time into from_, so a new pitch or loop leaves what has already played alone.
// A voice past its end is latched off, so that turning on looping cannot revive it.
void VoiceClock::rebase(double now) {
    if (!playing(now)) {
        playing_ = false;
        return;
    }
    from_ = position(now);
    since_ = now;
}

void VoiceClock::setPitch(double now, double pitch) {
    rebase(now);
    pitch_ = std::abs(pitch);
}

void VoiceClock::setLoop(double now, bool loop) {
    rebase(now);
    loop_ = loop;
}

double VoiceClock::unwrapped(double now) const {
    return from_ + std::max(0.0, now - since_) * pitch_;
}

bool VoiceClock::playing(double now) const {
    if (!playing_) return false;
    if (!length_ || (loop_ && *length_ > 0)) return true;
    return unwrapped(now) < *length_;
}

double VoiceClock::position(double now) const {
    if (!playing(now)) return 0;
    const double p = unwrapped(now);
    return length_ && loop_ && *length_ > 0 ? std::fmod(p, *length_) : p;
}

}  // namespace flagtable
