#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/resources.h"
#include "platform/scene_object.h"

namespace flagtable {

// How a canvas scales its reference resolution to the screen.
enum class CanvasScaling {
    MatchWidthOrHeight,  // between following the width and the height, by `matchWidthOrHeight`
    SmallerFactor,       // the smaller of the two factors: the reference area fits wholly
};

// The root of a screen-space UI: its children are laid out in reference
// pixels, scaled to the screen by its rule. Layout is worked out from the
// screen's size whenever it is asked for, so a new size lays everything out
// anew; arrangements that change with the screen's shape follow the runtime's
// screen-changed notice.
class Canvas : public Component {
  public:
    Drawn<Vec2> referenceResolution{*this, {1920, 1080}};
    Drawn<CanvasScaling> scaling{*this, CanvasScaling::MatchWidthOrHeight};
    Drawn<float> matchWidthOrHeight{*this, 0.5f};  // 0 follows the width, 1 the height
    Drawn<int> sortingOrder{*this, 0};

    float scaleFactor(ScreenSize screen) const;
    Vec2 size(ScreenSize screen) const;
    // Canvas units (origin at the canvas centre) to screen pixels from the bottom-left.
    Affine2D toScreen(ScreenSize screen) const;
    // An object's rectangle on the screen (its bounds, turned and scaled), for an
    // object on this canvas.
    ScreenRect rectOnScreen(const GameObject& object, ScreenSize screen) const;
};

// Something drawn in a UI or world rectangle; a raycast target takes taps.
class Graphic : public Component {
  public:
    Drawn<Color> color{*this};
    bool raycastTarget = true;
    // Sets the colour's alpha alone.
    void setAlpha(float alpha) { color = color->withAlpha(alpha); }
};

std::uint64_t nextMeshId();

// Triangles of a mesh, the indices [firstIndex, firstIndex + indexCount),
// that the mesh `id` holds too, with its corners `offset` less: drawn opaque
// over the first mesh and `offset` further on, it hides them.
struct MeshCopy {
    std::size_t firstIndex = 0, indexCount = 0;
    std::uint64_t id = 0;
    Vec2 offset;
};

// Triangles in an object's local units, for shapes that are no rectangle. The
// id names the shape in draw lists and caches (an address may be reused).
struct Mesh2D {
    std::vector<Vec2> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    std::uint64_t id = nextMeshId();
    // Known where it was made to hold no two triangles that overlap: a
    // painter need not search it before it fills it translucent.
    bool trianglesApart = false;
    // Where other meshes copy parts of this one: a painter need not draw a
    // part that a copy covers.
    std::vector<MeshCopy> copies;
};

// A sprite stretched over the object's rectangle, tinted by the colour; or, with
// a mesh, that shape filled with the colour (the sprite unused).
class Image : public Graphic {
  public:
    Drawn<std::shared_ptr<const Sprite>> sprite{*this};
    Drawn<std::shared_ptr<const Mesh2D>> mesh{*this};
    Drawn<bool> preserveAspect{*this, false};
};

enum class TextAlign { Left, Center, Right };

class TextLabel : public Graphic {
  public:
    TextLabel() { raycastTarget = false; }
    Drawn<std::string> text{*this};
    Drawn<float> fontSize{*this, 40};
    // Above 0, a text that does not fit its rectangle is set smaller, down to
    // this size at the least; a label without a width never wraps or shrinks.
    Drawn<float> minFontSize{*this, 0};
    Drawn<bool> bold{*this, false};
    Drawn<TextAlign> align{*this, TextAlign::Center};
};

// A label whose text may carry <b>...</b> and <color=#RRGGBB>...</color> spans.
class RichTextLabel : public TextLabel {};

// One alpha, an interactable flag and a blocks-taps flag for everything below it.
class UIGroup : public Component {
  public:
    Drawn<float> alpha{*this, 1};
    bool interactable = true;
    bool blocksTaps = true;
};

// A control that taps can operate.
class Selectable : public Component {
  public:
    bool interactable = true;
    // Own flag and every group above it.
    bool isInteractable() const;
    // A tap at this point in the control's local space.
    virtual void press(Vec2 localPoint) = 0;
    virtual void drag(Vec2) {}
};

class Button : public Selectable {
  public:
    std::function<void()> onClick;
    void press(Vec2) override;
};

class Toggle : public Selectable {
  public:
    std::function<void(bool)> onValueChanged;
    // The check mark, shown while the toggle is on.
    GameObject* graphic = nullptr;

    bool isOn() const { return on_; }
    // Notifies only when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void press(Vec2) override;

  private:
    void showGraphic();
    bool on_ = false;
};

class Slider : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    std::function<void(float)> onValueChanged;
    // The handle, moved along the rectangle to show the value.
    GameObject* handle = nullptr;

    float value() const { return value_; }
    // Clamps (and rounds to whole numbers when asked); notifies only on change; ignores NaN.
    void setValue(float value);
    void press(Vec2 localPoint) override;
    void drag(Vec2 localPoint) override;

  private:
    void placeHandle();
    float value_ = 0;
};

// Its enabled flag is the event gate: while it is off no control takes taps.
class EventSystem : public Component {};

}  // namespace flagtable
