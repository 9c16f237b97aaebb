/*
 * Builds scene objects in layers: child places a bare object, image and label each add one
 * component to such an object, and shape gives an image its mesh. The references and pointers
 * handed back do not pass ownership.
 */
#include "scenes/ui_building.h"

namespace flagtable::ui {

GameObject& child(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject& object = parent.createChild(std::move(name));
    // The same point for both anchors pins the object to one spot of its parent, not to a span.
    object.setAnchors(anchor, anchor);
    object.setSizeDelta(size);
    object.setLocalPosition({position.x, position.y, 0});
    return object;
}

GameObject& image(GameObject& parent, std::string name, Vec2 position, Vec2 size, Color colour) {
    GameObject& object = child(parent, std::move(name), {0.5f, 0.5f}, position, size);
    object.addComponent<Image>().color = colour;
    return object;
}

GameObject& shape(GameObject& parent, std::string name, Vec2 position, Vec2 size,
                  std::shared_ptr<const Mesh2D> mesh, Color colour) {
    GameObject& object = image(parent, std::move(name), position, size, colour);
    // The call to image has just added this component, so the lookup finds it.
    object.getComponent<Image>()->mesh = std::move(mesh);
    return object;
}

TextLabel& label(GameObject& parent, std::string name, Vec2 position, Vec2 size, float fontSize, Color colour) {
    GameObject& object = child(parent, std::move(name), {0.5f, 0.5f}, position, size);
    auto& text = object.addComponent<TextLabel>();
    text.fontSize = fontSize;
    text.color = colour;
    return text;
}

// Scans the roots in scene order; null when no name matches.
GameObject* root(const Scene& scene, std::string_view name) {
    for (const auto& r : scene.roots()) {
        if (r->name() == name) return r.get();
    }
    return nullptr;
}

}  // namespace flagtable::ui
