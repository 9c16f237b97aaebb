/*
 * Works out which triangles of each mesh in a frame's draw list are covered by a copy drawn later,
 * so that they need not be drawn. `find` gathers the items able to hide something, sorted by mesh
 * id, then gets from `hiddenBy` a bit set of covered copies for each mesh item and from `leftOf`
 * the index list that remains. `of` reads those results. The spans it returns point into the
 * meshes or the cached lists, so a mesh must live as long as its results are used.
 */
#include "platform/sdl/hidden_parts.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_color.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// One bit of a 64-bit set stands for each copy; copies past the 64th are not looked for, and their
// triangles stay drawn.
constexpr std::size_t kMostCopies = 64;

bool opaque(const DrawItem& item) {
    // A colour whose alpha byte is 255 replaces what is under it.
    return item.kind == DrawKind::Mesh && item.mesh && sdlColor(item.color).a == 255;
}

// Blended once over each pixel under it, as it would be drawn opaque.
bool translucentApart(const DrawItem& item) {
    return item.kind == DrawKind::Mesh && item.mesh && item.mesh->trianglesApart &&
           sdlColor(item.color).a > 0;
}

// Within a thousandth of a pixel: the corners land on the same pixels.
bool samePlace(const Affine2D& m, const Affine2D& n) {
    // The linear terms multiply mesh coordinates, so they are held tighter: a difference of 1e-6
    // shifts a point 1000 units out by a thousandth of a pixel.
    constexpr float kLinear = 1e-6f, kPixels = 1e-3f;
    return std::abs(m.a - n.a) <= kLinear && std::abs(m.b - n.b) <= kLinear &&
           std::abs(m.c - n.c) <= kLinear && std::abs(m.d - n.d) <= kLinear &&
           std::abs(m.tx - n.tx) <= kPixels && std::abs(m.ty - n.ty) <= kPixels;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

void HiddenParts::find(const DrawList& list, bool translucentCopiesHide) {
    covers_.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (opaque(item) || (translucentCopiesHide && translucentApart(item)))
            covers_.emplace_back(item.mesh->id, i);
    }
    // The binary search in `hiddenBy` needs this order; items with the same mesh id then stand in
    // drawing order.
    std::sort(covers_.begin(), covers_.end());
    for (auto& [key, kept] : kept_) kept.used = false;
    // All entries exist before the loop because `hiddenBy` may set `onto` on a later item's entry.
    // The loop therefore assigns its two fields one by one: replacing the whole entry would wipe
    // that colour.
    left_.assign(list.items.size(), {});
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (item.kind != DrawKind::Mesh || !item.mesh) continue;
        const std::uint64_t hidden = hiddenBy(list, i);
        left_[i].indices = hidden ? std::span<const std::uint32_t>(leftOf(*item.mesh, hidden))
                                  : std::span<const std::uint32_t>(item.mesh->indices);
        left_[i].hiddenBy = hidden;
    }
    // Lists no item asked for in this call go. Erasing from a `std::map` moves no other node, so
    // the spans stored above stay valid.
    std::erase_if(kept_, [](const auto& k) { return !k.second.used; });
}

HiddenParts::Left HiddenParts::of(std::size_t item) const {
    return item < left_.size() ? left_[item] : Left{};
}

// Returns bit k set when copy k's part of the item is covered: copies 0 and 2 covered give 5.
std::uint64_t HiddenParts::hiddenBy(const DrawList& list, std::size_t item) {
    const DrawItem& under = list.items[item];
    const bool inWorld = item < list.worldItems;
    const bool underOpaque = opaque(under);
    std::uint64_t hidden = 0;
    const std::size_t copies = std::min(under.mesh->copies.size(), kMostCopies);
    for (std::size_t k = 0; k < copies; ++k) {
        const MeshCopy& copy = under.mesh->copies[k];
        const Affine2D there = under.toScreen * Affine2D::translation(copy.offset);
        // The comparison looks at ids alone, so the zero in the searched pair has no effect.
        const auto [first, last] =
            std::equal_range(covers_.begin(), covers_.end(), std::pair{copy.id, std::size_t{0}},
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = first; it != last; ++it) {
            const std::size_t over = it->second;
            const DrawItem& cover = list.items[over];
            // A cover must be drawn later, in the same part of the list, at the same place, and
            // its clip must contain this item's clip; otherwise some of the item would still show.
            if (over <= item || (over < list.worldItems) != inWorld ||
                !samePlace(cover.toScreen, there) || !inside(under.clip, cover.clip))
                continue;
            // A translucent cover is among them only where it may hide.
            if (!opaque(cover)) {
                // The cover will be drawn opaque in a colour blended over this one, so anything
                // foreign between the two would vanish from the result.
                if (!underOpaque || !onlyCopiesBetween(list, item, over)) continue;
                left_[over].onto = under.color;
            }
            hidden |= 1ull << k;
            break;
        }
    }
    return hidden;
}

bool HiddenParts::onlyCopiesBetween(const DrawList& list, std::size_t under, std::size_t over) {
    const std::vector<MeshCopy>& copies = list.items[under].mesh->copies;
    for (std::size_t j = under + 1; j < over; ++j) {
        const DrawItem& between = list.items[j];
        const bool aCopy = between.kind == DrawKind::Mesh && between.mesh &&
                           std::any_of(copies.begin(), copies.end(),
                                       [&](const MeshCopy& c) { return c.id == between.mesh->id; });
        if (!aCopy) return false;
    }
    return true;
}

const std::vector<std::uint32_t>& HiddenParts::leftOf(const Mesh2D& mesh, std::uint64_t hiddenBy) {
    // A list is made once per mesh id and bit set, so an id must keep standing for the same
    // indices and copies.
    Kept& kept = kept_[{mesh.id, hiddenBy}];
    if (!kept.made) {
        kept.made = true;
        std::vector<bool> hidden(mesh.indices.size(), false);
        for (std::size_t k = 0; k < std::min(mesh.copies.size(), kMostCopies); ++k) {
            if (!(hiddenBy >> k & 1)) continue;
            const MeshCopy& copy = mesh.copies[k];
            const std::size_t end =
                std::min(mesh.indices.size(), copy.firstIndex + copy.indexCount);
            // In a mesh of 12 indices, a copy with `firstIndex` 3 and `indexCount` 6 marks 3 to 8:
            // the second and third triangles go, the first and fourth stay.
            for (std::size_t i = copy.firstIndex; i < end; ++i) hidden[i] = true;
        }
        // Whole triangles only: a part cut mid-triangle leaves that triangle drawn.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            if (hidden[i] && hidden[i + 1] && hidden[i + 2]) continue;
            kept.indices.insert(kept.indices.end(), mesh.indices.begin() + i,
                                mesh.indices.begin() + i + 3);
        }
    }
    kept.used = true;
    return kept.indices;
}

}  // namespace flagtable
