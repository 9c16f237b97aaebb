#include "scenes/scene_builders.h"

namespace flagtable {

void buildGlobeScene(Scene& scene) { addSceneBasics(scene); }

}  // namespace flagtable
