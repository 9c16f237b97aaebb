#include "scenes/scene_table.h"

#include "platform/camera.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// What every scene stands on: the main camera, a screen canvas and the event
// system whose flag gates the controls.
void addSceneBasics(Scene& scene) {
    GameObject& camera = scene.createRoot("Main Camera");
    camera.setTag(std::string(kMainCameraTag));
    camera.setLocalPosition({0, 0, -10});
    camera.addComponent<Camera>().orthographicSize = 100;
    scene.createRoot("Canvas").addComponent<Canvas>();
    scene.createRoot("EventSystem").addComponent<EventSystem>();
}

}  // namespace

SceneTable buildSceneTable() {
    SceneTable table;
    table.add({kMenuScene, "Menu", addSceneBasics});
    table.add({kGlobeScene, "Velmora", addSceneBasics});
    table.add({kMiniGameScene, "Mini_Peli", addSceneBasics});
    return table;
}

}  // namespace flagtable
