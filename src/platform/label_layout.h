#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/geometry.h"
#include "platform/scene_object.h"

namespace flagtable {

class TextLabel;
class Typesetter;
struct TextLayout;

// A label laid out at the size it is drawn: glyph positions in pixels of the
// label's box, and the map from those pixels to the screen.
struct PlacedLabel {
    std::shared_ptr<const TextLayout> layout;
    Affine2D boxToScreen;
    Vec2 box;                     // the box's size in pixels
    std::uint64_t signature = 0;  // of everything that shaped the layout
};

// The map from a label's box pixels to the screen, for a label drawn at `scale`.
Affine2D boxToScreen(const Affine2D& toScreen, const RectFrame& frame, float scale);

// Nothing when the label would be drawn at no size at all.
std::optional<PlacedLabel> placeLabel(Typesetter& typesetter, const TextLabel& label, bool rich,
                                      const RectFrame& frame, const Affine2D& toScreen);

}  // namespace flagtable
