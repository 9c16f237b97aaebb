/*
 * Ties each build index to a scene name and a builder, which is stored here without being run.
 */
#include "scenes/scene_table.h"

#include "presentation/introVideo.h"
#include "scenes/scene_builders.h"

namespace flagtable {

SceneTable buildSceneTable() {
    SceneTable table;
    table.add({kMenuScene, "Menu", buildMenuScene, introVideo::kMovieFile});
    table.add({kGlobeScene, "Velmora", buildGlobeScene});
    table.add({kMiniGameScene, "Mini_Peli", buildMiniGameScene});
    return table;
}

}  // namespace flagtable
