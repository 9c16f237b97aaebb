#include "scenes/scene_builders.h"

namespace flagtable {

void buildMiniGameScene(Scene& scene) { addSceneBasics(scene); }

}  // namespace flagtable
