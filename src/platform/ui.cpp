/*
 * Works out how canvases map to the screen and how controls answer taps and drags. The Canvas
 * methods start from scaleFactor and store nothing, so they follow the size passed in. Toggle and
 * Slider send presses through the same setters that code calls, which store the value, update the
 * visual and only then notify, so a callback sees the finished state.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace flagtable {

std::uint64_t nextMeshId() {
    // The first id handed out is 1, which leaves 0, a MeshCopy's default, to no mesh.
    static std::uint64_t last = 0;
    return ++last;
}

float Canvas::scaleFactor(ScreenSize screen) const {
    if (scaling == CanvasScaling::SmallerFactor) {
        return std::min(static_cast<float>(screen.width) / referenceResolution->x,
                        static_cast<float>(screen.height) / referenceResolution->y);
    }
    // Blending logarithms lets opposite changes cancel: twice the reference width and half its
    // height give 1 and -1, so a match of 0.5 yields scale 1, where averaging 2 and 0.5 would
    // yield 1.25.
    const float logWidth = std::log2(static_cast<float>(screen.width) / referenceResolution->x);
    const float logHeight = std::log2(static_cast<float>(screen.height) / referenceResolution->y);
    return std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight);
}

Vec2 Canvas::size(ScreenSize screen) const {
    const float scale = scaleFactor(screen);
    return {static_cast<float>(screen.width) / scale, static_cast<float>(screen.height) / scale};
}

Affine2D Canvas::toScreen(ScreenSize screen) const {
    const float scale = scaleFactor(screen);
    return Affine2D::translation({screen.width * 0.5f, screen.height * 0.5f}) *
           Affine2D::rotationScale(0, {scale, scale});
}

ScreenRect Canvas::rectOnScreen(const GameObject& object, ScreenSize screen) const {
    const RectFrame frame = object.rectFrame();
    return boundsOnScreen(toScreen(screen) * frame.toRoot, frame.min(), frame.max());
}

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    // Begins at the control's own object, so a group attached beside the control counts too.
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if (const auto* group = o->getComponent<UIGroup>(); group && !group->interactable)
            return false;
    }
    return true;
}

void Button::press(Vec2) {
    if (onClick) onClick();
}

void Toggle::setIsOn(bool on) {
    if (on_ == on) return;
    setIsOnWithoutNotify(on);
    if (onValueChanged) onValueChanged(on_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    on_ = on;
    showGraphic();
}

void Toggle::showGraphic() {
    if (graphic) graphic->setActive(on_);
}

void Toggle::press(Vec2) {
    setIsOn(!on_);
}

void Slider::setValue(float value) {
    // No clamp makes a number of NaN (a script may say "nan"): the slider stays where it is.
    if (std::isnan(value)) return;
    value = std::clamp(value, minValue, maxValue);
    // Halves go to the even neighbour.
    if (wholeNumbers) value = std::nearbyint(value);
    // Compared after clamping and rounding, so a drag from 2.9 to 3.2 with whole numbers stays at
    // 3 and does not notify.
    if (value == value_) return;
    value_ = value;
    placeHandle();
    if (onValueChanged) onValueChanged(value_);
}

void Slider::press(Vec2 localPoint) {
    drag(localPoint);
}

void Slider::drag(Vec2 localPoint) {
    const float width = gameObject().rectSize().x;
    if (width <= 0) return;
    // The point is relative to the pivot: at width 200 and pivot 0.5, x = 50 gives 0.75. Dragging
    // past an end holds the slider at that end.
    const float fraction = clamp01((localPoint.x + width * gameObject().rect().pivot.x) / width);
    setValue(minValue + (maxValue - minValue) * fraction);
}

void Slider::placeHandle() {
    // An empty range would divide by zero below.
    if (!handle || maxValue <= minValue) return;
    const float fraction = (value_ - minValue) / (maxValue - minValue);
    const RectLayout& rect = handle->rect();
    handle->setAnchors({fraction, rect.anchorMin.y}, {fraction, rect.anchorMax.y});
}

}  // namespace flagtable
