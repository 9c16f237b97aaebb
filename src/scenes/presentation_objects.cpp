/*
 * Builds a black cover inside a canvas, and scene roots that carry the intro movie and the flag
 * shift.
 */
#include "scenes/presentation_objects.h"

#include "platform/ui.h"
#include "presentation/aspectRatioHandler.h"
#include "presentation/fade.h"
#include "presentation/introVideo.h"

namespace flagtable {

GameObject& addScreenFader(GameObject& canvas) {
    // Children added to the canvas later would draw over the cover, so call this after the rest is
    // in place.
    GameObject& cover = canvas.createChild("Screen Fader");
    // Anchors on opposite corners keep the cover as large as its canvas.
    cover.setAnchors({0, 0}, {1, 1});
    auto& image = cover.addComponent<Image>();
    image.color = {0, 0, 0, 1};
    // It stays active at alpha 0 after the start fade; it must not swallow taps.
    image.raycastTarget = false;
    cover.addComponent<fade>().ac = EaseCurve::easeInOut();
    return cover;
}

void addIntroVideo(Scene& scene) {
    scene.createRoot("Intro Video").addComponent<introVideo>();
}

void addAspectRatioHandler(Scene& scene, GameObject* flag, GameObject* flagBackground) {
    auto& handler = scene.createRoot("Aspect Ratio Handler").addComponent<aspectRatioHandler>();
    handler.m_flag = flag;
    handler.m_flagBG = flagBackground;
}

}  // namespace flagtable
