/*
 * Records the authored layout on waking, then lays the table out afresh from that record at once
 * and on each screen change. Without a canvas it does nothing at all.
 */
#include "presentation/landscapeTable.h"

#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {

void landscapeTable::awake() {
    if (!m_canvas) return;
    landscapeReference_ = m_canvas->referenceResolution;
    // Saved before the first arrangement, so that repeated turns start from the authored values
    // and never add up.
    for (GameObject* object : l_turnedWith)
        authored_.push_back({object, object->localPosition(), object->localRotationZ()});
    screenChanged_ = runtime().onScreenChanged([this](ScreenSize screen) { arrange(screen); });
    arrange(runtime().screen());
}

void landscapeTable::arrange(ScreenSize screen) {
    const bool turned = screen.portrait();
    const Vec2 landscape = landscapeReference_;
    m_canvas->referenceResolution = turned ? Vec2{landscape.y, landscape.x} : landscape;
    RectLayout& rect = gameObject().rect();
    const Vec2 canvas = m_canvas->size(screen);
    if (turned) {
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        rect.sizeDelta = {canvas.y, canvas.x};
    } else {
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
    }
    gameObject().setLocalRotationZ(turned ? 90 : 0);
    for (const Placed& placed : authored_) {
        const Vec3 p = placed.position;
        // A quarter turn about the parent's origin: an object authored at (100, 20) goes to (-20,
        // 100), and its own rotation gains the same 90 degrees.
        placed.object->setLocalPosition(turned ? Vec3{-p.y, p.x, p.z} : p);
        placed.object->setLocalRotationZ(placed.rotation + (turned ? 90 : 0));
    }
}

}  // namespace flagtable
