#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"

namespace flagtable {

// Sound through the page's one AudioContext: each clip is decoded with the
// game's own Vorbis decoder once, when a voice first plays it, into an
// AudioBuffer; each play of a voice is a new source node through the voice's gain.
// A clip the page is still fetching plays silent by the clock until it arrives,
// and is then heard from where it would be by then.
class WebAudio {
  public:
    struct Clip {
        int buffer = -1;  // -1: the clip could not be read or there is no sound
        double seconds = 0;
        bool fetching = false;  // the length and the sound are not known yet
    };
    // A voice hears of its clip's arrival while it lives.
    class ClipListener {
      public:
        virtual void clipArrived(const std::string& file) = 0;

      protected:
        ~ClipListener() = default;
    };

    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile);
    const Clip& clip(const std::string& file);
    // The page has fetched the file (or given up on it).
    void fileArrived(const std::string& file);
    void listen(ClipListener* listener) { listeners_.push_back(listener); }
    void unlisten(ClipListener* listener);
    // The audio clock's seconds.
    static double now();

  private:
    void decode(const std::string& file, Clip& clip);

    std::unordered_map<std::string, Clip> clips_;
    std::vector<ClipListener*> listeners_;
    int nextVoice_ = 0;
};

}  // namespace flagtable
