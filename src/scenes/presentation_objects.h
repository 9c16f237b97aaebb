#pragma once

#include "platform/scene.h"

namespace flagtable {

// A black full-screen cover with a `fade`, the last child of the canvas so
// it draws over everything; it lets taps through.
GameObject& addScreenFader(GameObject& canvas);
// The intro movie's object; only the first of a launch plays.
void addIntroVideo(Scene& scene);
// Shifts the flag and its background on 4:3 screens when the scene starts.
void addAspectRatioHandler(Scene& scene, GameObject* flag, GameObject* flagBackground);

}  // namespace flagtable
