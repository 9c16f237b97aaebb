#pragma once

// What one frame would draw, as plain values: the runtime builds it from its
// objects (world objects through the main camera first, then each canvas by
// sorting order) in the frames after a change, hands the last one on in the
// others, and a backend only executes it. Items hold
// their pictures, shapes and laid-out texts by shared ownership, so a list stays
// drawable on its own; `object` only names where an item came from and is valid
// until the end of the frame that built the list.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"

namespace flagtable {

class GameObject;
class GlyphAtlas;
class TextLabel;
struct Mesh2D;
struct Sprite;
struct TextLayout;

// A burst of particles as it stands in this frame.
struct ParticleBurst {
    int count = 0;
    float elapsed = 0;
    float lifetime = 0;
    float speed = 0;
    Color startColor;
    Color endColor;
};

inline constexpr float kParticleHalfSize = 6;

// Calls `quad` for each particle of the burst: its centre in the item's local
// units, its half size and its colour (before the item's alpha).
void forEachParticle(const ParticleBurst& burst,
                     const std::function<void(Vec2 centre, float half, Color color)>& quad);

enum class DrawKind { Quad, Mesh, Text, Particles };

// Items draw in list order; the key says which layer (the world, then canvases
// by sorting order) and which place within it an item has.
struct SortKey {
    std::int64_t layer = 0;
    std::uint32_t sequence = 0;
    auto operator<=>(const SortKey&) const = default;
};

struct DrawItem {
    DrawKind kind = DrawKind::Quad;
    const GameObject* object = nullptr;
    // The item's local units to pixels from the bottom-left. For text the local
    // units are the drawn pixels of the label's box, from its bottom-left corner.
    Affine2D toScreen;
    Vec2 min, max;    // the local rectangle (a sprite kept in aspect: its fitted part)
    Color color;      // its alpha is final: the own colour's times every group's above
    ScreenRect clip;  // nothing of the item shows outside
    SortKey key;
    std::shared_ptr<const Sprite> sprite;    // Quad; none: a coloured quad
    std::shared_ptr<const Mesh2D> mesh;      // Mesh
    std::shared_ptr<const TextLayout> text;  // Text
    std::uint64_t textSignature = 0;         // of what shaped the text
    ParticleBurst particles;                 // Particles

    ScreenRect bounds() const { return boundsOnScreen(toScreen, min, max); }
};

struct DrawList {
    ScreenSize screen;
    Color clear{0, 0, 0, 1};
    std::vector<DrawItem> items;
    std::size_t worldItems = 0;  // the first items are the world's
    // Equal signatures mean equal pictures; the world's alone tells whether the
    // world part stood still.
    std::uint64_t signature = 0;
    std::uint64_t worldSignature = 0;
    // The glyphs of every text item; the backend takes what changed in it.
    GlyphAtlas* atlas = nullptr;
};

}  // namespace flagtable
