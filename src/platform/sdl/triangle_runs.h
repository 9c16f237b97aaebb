#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "platform/sdl/dirty_region.h"
#include "platform/sdl/triangle_rows.h"

namespace flagtable {

// The pixels SDL's software renderer fills for a shape's triangles, found a
// row at a time and handed back as rectangles to fill. The renderer scans
// each triangle's whole bounding box, and a map's coast is mostly slivers
// whose boxes are many times their area; the same pixels found as runs along
// rows cost only the pixels themselves. The renderer's rule is followed to
// the pixel (`triangle_rows.h`).
// Filled in one colour, the union is the picture the triangles give drawn
// opaque one by one, or translucent when none overlaps another.
class TriangleRuns {
  public:
    using Corner = PixelCorner;

    // A shape's triangles where they are drawn: `indices` (three a triangle)
    // over `vertices`, which `toScreen` takes to pixels from the bottom-left
    // of a target `screenHeight` high. Indices past the vertices name no
    // triangle.
    struct Placed {
        std::span<const Vec2> vertices;
        std::span<const std::uint32_t> indices;
        Affine2D toScreen;
        int screenHeight = 0;
    };

    // Triangles are taken in groups of kGroupTriangles, in the order given.
    // A group whose corners all lie beyond the bounds is passed over whole:
    // zoomed in, most of the map is off the screen.
    static constexpr std::size_t kGroupTriangles = 32;
    // Where a group's corners lie, in the shape's own units, and which of
    // the vertices it uses: the same wherever the shape is drawn, so
    // measured once.
    struct GroupExtent {
        Vec2 low, high;
        std::uint32_t firstVertex = 0, endVertex = 0;
    };
    static std::size_t groupsOf(std::span<const std::uint32_t> indices);

    // The pixels inside `bounds` (from the target's top-left) of the shape's
    // triangles, as rectangles that do not overlap; valid until the next
    // call. `extents` holds a group's extent each, measured into it first
    // where `measure`.
    const std::vector<SDL_Rect>& cover(const Placed& shape, std::span<GroupExtent> extents,
                                       bool measure, const PixelRect& bounds);

    // The same in steps, so that threads can share a shape's triangles: each
    // marks some groups into a finder of its own, and one finder takes in the
    // others' marks (over the same bounds) before collecting the runs.
    void start(const PixelRect& bounds);
    // Marks the groups [first, end) that may have pixels inside the bounds
    // (a pixel's margin allows for the corners' rounding), each measured
    // first where `measure`; returns how many were in view.
    std::size_t mark(const Placed& shape, std::span<GroupExtent> extents, bool measure,
                     std::size_t first, std::size_t end);
    void takeIn(const TriangleRuns& other);
    const std::vector<SDL_Rect>& collect();

  private:
    bool inView(const GroupExtent& e, const Affine2D& toScreen, float screenHeight) const;
    void markTriangle(const Corner& a, const Corner& b, const Corner& c);
    // The corners of the vertices [first, end) under the shape's map.
    void takeCorners(const Placed& shape, std::uint32_t first, std::uint32_t end);
    void addRow(int y);

    PixelRect bounds_;
    std::size_t rowWords_ = 0;
    std::vector<std::uint64_t> marks_;  // a bit a pixel of the bounds, set where filled
    std::vector<SDL_Rect> rects_;
    std::vector<Corner> corners_;  // of the vertices from cornersFrom_ on
    std::uint32_t cornersFrom_ = 0;
    std::vector<std::uint32_t> inView_;  // the groups of a mark to mark
    std::vector<SDL_Rect> row_;          // this row's runs
    std::size_t lastRowFirst_ = 0;       // in rects_, the runs the last row added or made taller
    std::size_t lastRowCount_ = 0;
};

}  // namespace flagtable
