#pragma once

#include <memory>

#include "platform/ui.h"

namespace flagtable::shapes {

// Simple filled shapes for images that are no picture, in local units around (0, 0).
std::shared_ptr<const Mesh2D> disc(float radius, int segments = 48);
std::shared_ptr<const Mesh2D> ring(float innerRadius, float outerRadius, int segments = 48);
// An arrow pointing right, fitting a box of that width and height.
std::shared_ptr<const Mesh2D> arrow(float width, float height);
// A rectangular band of that thickness around a width x height rectangle.
std::shared_ptr<const Mesh2D> frame(float width, float height, float thickness);
// The part `share` (0 to 1) of a ring, from twelve o'clock clockwise.
std::shared_ptr<const Mesh2D> arc(float innerRadius, float outerRadius, float share,
                                  int segments = 64);
// A globe's outline, meridians, equator and two parallels as lines of that width.
std::shared_ptr<const Mesh2D> globeLines(float radius, float line);

}  // namespace flagtable::shapes
