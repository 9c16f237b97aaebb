#pragma once

#include "platform/scene.h"

namespace flagtable {

// The registry object: tagged "soundhandler", with soundHandler, soundPlayer
// and one child per named sound ("MusicStart", "MusicLoop", "MusicRound",
// "Sound_FX", "Sound_FX2") playing assets/audio/<name>.ogg. The first copy of
// a run lives on; the copies of later scenes remove themselves. Add it as the
// scene's first root, so that a copy is gone before any other component wakes
// and looks the registry up.
void addSoundRegistry(Scene& scene);

}  // namespace flagtable
