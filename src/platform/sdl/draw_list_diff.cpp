/*
 * Compares two frames' draw lists and marks the areas that differ. addChanges walks both lists in
 * step and pairs items by object and kind; looksSame decides whether a pair changed, and itemArea
 * gives the area to mark for an item that changed, came or went. Maps and particle values are
 * compared exactly, so even the smallest movement counts as a change.
 */
#include "platform/sdl/draw_list_diff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/text_layout.h"

namespace flagtable {
namespace {

bool sameSource(const DrawItem& a, const DrawItem& b) {
    return a.object == b.object && a.kind == b.kind;
}

bool sameParticles(const ParticleBurst& a, const ParticleBurst& b) {
    return a.count == b.count && a.elapsed == b.elapsed && a.lifetime == b.lifetime &&
           a.speed == b.speed && a.startColor == b.startColor && a.endColor == b.endColor;
}

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
    const float left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.w, b.x + b.w), top = std::min(a.y + a.h, b.y + b.h);
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

struct SourceHash {
    std::size_t operator()(const std::pair<const GameObject*, DrawKind>& s) const {
        // Mixing in the kind gives items of one object but different kinds different hashes.
        return std::hash<const void*>()(s.first) ^ static_cast<std::size_t>(s.second);
    }
};

}  // namespace

bool looksSame(const DrawItem& a, const DrawItem& b) {
    // What all kinds share is compared first; the switch then adds what belongs to the one kind.
    if (!sameSource(a, b) || !sameMap(a.toScreen, b.toScreen) || a.min != b.min || a.max != b.max ||
        a.color != b.color || a.clip != b.clip)
        return false;
    switch (a.kind) {
        case DrawKind::Quad:
            return a.sprite == b.sprite;
        case DrawKind::Mesh:
            return a.mesh == b.mesh;
        case DrawKind::Text:
            return a.text == b.text && a.textSignature == b.textSignature;
        case DrawKind::Particles:
            return sameParticles(a.particles, b.particles);
    }
    return false;
}

bool sameMap(const Affine2D& m, const Affine2D& n) {
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
}

ScreenRect itemArea(const DrawItem& item) {
    ScreenRect area = item.bounds();
    // Ink can reach past the text's own box, so its bounds are joined in; equal corners mean there
    // is no ink to add.
    if (item.kind == DrawKind::Text && item.text && item.text->inkMin != item.text->inkMax)
        area = area.united(boundsOnScreen(item.toScreen, item.text->inkMin, item.text->inkMax));
    return intersection(area, item.clip);
}

void addChanges(std::span<const DrawItem> last, std::span<const DrawItem> now,
                DirtyRegion& region) {
    using Source = std::pair<const GameObject*, DrawKind>;
    // Filled on the first mismatch, so lists with the same sources in the same order never pay for
    // it. A source found twice keeps its last place.
    std::unordered_map<Source, std::size_t, SourceHash> placeNow;
    const auto laterInNow = [&](const DrawItem& item, std::size_t after) {
        if (placeNow.empty()) {
            for (std::size_t k = 0; k < now.size(); ++k) placeNow[{now[k].object, now[k].kind}] = k;
        }
        const auto found = placeNow.find({item.object, item.kind});
        return found != placeNow.end() && found->second > after;
    };
    std::size_t i = 0, j = 0;
    // From A B C to A X C: A pairs; B is nowhere later, so its old area is added; C comes after X,
    // so X's area is added; then C pairs.
    while (i < last.size() && j < now.size()) {
        if (sameSource(last[i], now[j])) {
            if (!looksSame(last[i], now[j])) {
                region.add(itemArea(last[i]));
                region.add(itemArea(now[j]));
            }
            ++i;
            ++j;
        } else if (laterInNow(last[i], j)) {
            region.add(itemArea(now[j++]));  // new before the old one's partner
        } else {
            region.add(itemArea(last[i++]));  // gone
        }
    }
    // A change of order ends here too. From A B to B A, B is added as new, A pairs, and B's old
    // area is added now, so the new stacking is drawn.
    for (; i < last.size(); ++i) region.add(itemArea(last[i]));
    for (; j < now.size(); ++j) region.add(itemArea(now[j]));
}

}  // namespace flagtable
