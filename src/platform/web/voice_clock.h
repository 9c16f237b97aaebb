#pragma once

#include <optional>

namespace flagtable {

// Where a voice is in its clip, followed from the audio clock's seconds:
// Web Audio plays on its own and only says what time it is.
class VoiceClock {
  public:
    // The clip's length in seconds; none while it is not known.
    explicit VoiceClock(std::optional<double> length = std::nullopt) : length_(length) {}

    void setLength(double seconds) { length_ = seconds; }
    void start(double now, double from);
    void stop() { playing_ = false; }
    // Pitch and loop changes count from `now` on.
    void setPitch(double now, double pitch);
    void setLoop(double now, bool loop);

    bool playing(double now) const;
    // Seconds into the clip; 0 when not playing.
    double position(double now) const;

  private:
    // The position as if the voice played on past the end.
    double unwrapped(double now) const;
    void rebase(double now);

    std::optional<double> length_;
    double from_ = 0;
    double since_ = 0;
    double pitch_ = 1;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace flagtable
