#pragma once

#include "platform/scene.h"

namespace flagtable {

inline constexpr int kMenuScene = 0;
inline constexpr int kGlobeScene = 1;
inline constexpr int kMiniGameScene = 2;

// The three scenes of the app by build index: "Menu", "Velmora" and "Mini_Peli".
SceneTable buildSceneTable();

}  // namespace flagtable
