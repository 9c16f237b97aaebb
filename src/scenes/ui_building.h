#pragma once

#include <memory>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

// Small helpers for authoring scene content in reference pixels.
namespace flagtable::ui {

// A child anchored at one point of its parent, its pivot at its centre.
GameObject& child(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
// A centred child with a plain or tinted image.
GameObject& image(GameObject& parent, std::string name, Vec2 position, Vec2 size, Color colour);
// A centred child whose image is a filled shape.
GameObject& shape(GameObject& parent, std::string name, Vec2 position, Vec2 size,
                  std::shared_ptr<const Mesh2D> mesh, Color colour);
// A centred child with a text label.
TextLabel& label(GameObject& parent, std::string name, Vec2 position, Vec2 size, float fontSize, Color colour);
// The first root object of that name.
GameObject* root(const Scene& scene, std::string_view name);

}  // namespace flagtable::ui
