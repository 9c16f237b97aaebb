#pragma once

#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

class Runtime;

// Plays the intro movie once per launch. The first one created lives on
// through scene changes; a copy that a later scene load brings removes its
// own object as it is created.
class introVideo : public Behaviour {
  public:
    static constexpr const char* kMovieFile = "FlagsIntroWide.mp4";

    // The lasting intro object of this program run, or null before the first.
    static introVideo*& instance(Runtime& runtime);

    bool moviePlayed = false;

    Task playIntroMovie();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

}  // namespace flagtable
