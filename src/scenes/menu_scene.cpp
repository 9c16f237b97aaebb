#include "scenes/scene_builders.h"

namespace flagtable {

void buildMenuScene(Scene& scene) { addSceneBasics(scene); }

}  // namespace flagtable
