#pragma once

#include "platform/scene.h"

namespace flagtable {

// The authored content of each scene.
void buildMenuScene(Scene& scene);
void buildGlobeScene(Scene& scene);
void buildMiniGameScene(Scene& scene);

// What every scene stands on: the main camera, a screen canvas, the event
// system, and the objects that any scene started on its own needs.
void addSceneBasics(Scene& scene);

}  // namespace flagtable
