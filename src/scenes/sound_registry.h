#pragma once

#include "platform/scene.h"

namespace flagtable {

// The registry object: tagged "soundhandler", with soundHandler, soundPlayer
// and one child per named sound ("MusicStart", "MusicLoop", "MusicRound",
// "Sound_FX", "Sound_FX2") playing assets/audio/<name>.ogg. The first copy of
// a run lives on; the copies of later scenes remove themselves.
void addSoundRegistry(Scene& scene);

}  // namespace flagtable
