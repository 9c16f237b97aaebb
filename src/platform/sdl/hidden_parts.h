#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/draw_list.h"

namespace flagtable {

// The triangles of a frame's shapes that a shape drawn after them hides
// wholly: a copy of them (`Mesh2D::copies`) drawn opaque at the same place,
// in the same part of the list (the world, or the interface over it). The
// map's grey land under the coloured continents would cost as many triangles
// as the continents themselves and show nowhere.
// Where asked, a translucent copy hides its part of an opaque shape too, as
// long as nothing but other copies of that shape lies between them and its
// triangles do not overlap: it is then drawn opaque, in its colour blended
// over the shape's (`Left::onto`), which is what its pixels show either way.
// A continent fading over the land is then drawn once, not twice.
class HiddenParts {
  public:
    // The triangles of an item left to draw, and which of its mesh's copies
    // hide the rest (a bit a copy; 0: none, and all are drawn). For a
    // translucent copy that hides a part, the colour of the shape under it.
    struct Left {
        std::span<const std::uint32_t> indices;
        std::uint64_t hiddenBy = 0;
        std::optional<Color> onto;
    };

    // Finds what hides what in a frame's list; valid until the next call.
    void find(const DrawList& list, bool translucentCopiesHide);
    Left of(std::size_t item) const;

  private:
    std::uint64_t hiddenBy(const DrawList& list, std::size_t item);
    // Whether the items between `under` and its copy `over` are all copies of it.
    static bool onlyCopiesBetween(const DrawList& list, std::size_t under, std::size_t over);
    const std::vector<std::uint32_t>& leftOf(const Mesh2D& mesh, std::uint64_t hiddenBy);

    std::vector<Left> left_;  // by item
    // The frame's mesh items that may hide, (mesh id, place in the list), in
    // order: kept between frames to spare allocations.
    std::vector<std::pair<std::uint64_t, std::size_t>> covers_;
    // The indices left of a mesh under a set of hiding copies, kept while drawn.
    struct Kept {
        std::vector<std::uint32_t> indices;
        bool made = false;
        bool used = false;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Kept> kept_;
};

}  // namespace flagtable
