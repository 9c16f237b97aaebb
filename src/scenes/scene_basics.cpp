/*
 * Gives a scene its shared root objects; each call creates a new set, so a scene should be given
 * them once.
 */
#include "platform/camera.h"
#include "platform/ui.h"
#include "scenes/scene_builders.h"
#include "scenes/sound_registry.h"

namespace flagtable {

void addSceneBasics(Scene& scene) {
    addSoundRegistry(scene);
    GameObject& camera = scene.createRoot("Main Camera");
    camera.setTag(std::string(kMainCameraTag));
    camera.setLocalPosition({0, 0, -10});
    camera.addComponent<Camera>().orthographicSize = 100;
    scene.createRoot("Canvas").addComponent<Canvas>();
    scene.createRoot("EventSystem").addComponent<EventSystem>();
}

}  // namespace flagtable
