#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/backend.h"

namespace flagtable {

// Sound through the page's one AudioContext: each clip is decoded with the
// game's own Vorbis decoder once, when a voice first plays it, into an
// AudioBuffer; each play of a voice is a new source node through the voice's gain.
class WebAudio {
  public:
    struct Clip {
        int buffer = -1;  // -1: the clip could not be read or there is no sound
        double seconds = 0;
    };

    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile);
    const Clip& clip(const std::string& file);
    // The audio clock's seconds.
    static double now();

  private:
    std::unordered_map<std::string, Clip> clips_;
    int nextVoice_ = 0;
};

}  // namespace flagtable
