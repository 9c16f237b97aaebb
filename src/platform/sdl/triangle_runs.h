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

    // Corners as the renderer takes them from `vertices`, which `toScreen`
    // takes to pixels from the bottom-left of a target `screenHeight` high.
    static void takeCorners(std::span<const Vec2> vertices, const Affine2D& toScreen,
                            int screenHeight, std::vector<Corner>& corners);

    // Triangles are taken in groups of kGroupTriangles, in the order given.
    // A group whose corners all lie beyond the bounds is passed over whole:
    // zoomed in, most of the map is off the screen.
    static constexpr std::size_t kGroupTriangles = 32;
    // Where a group's corners lie, in the shape's own units: the same
    // wherever the shape is drawn, so measured once.
    struct GroupExtent {
        Vec2 low, high;
    };
    static void measureGroups(std::span<const Vec2> vertices,
                              std::span<const std::uint32_t> indices,
                              std::vector<GroupExtent>& extents);
    // The groups (their places in `extents`) whose triangles may have pixels
    // inside `bounds` under `toScreen`, as for takeCorners. A pixel's margin
    // allows for the corners' rounding.
    static void groupsInView(std::span<const GroupExtent> extents, const Affine2D& toScreen,
                             int screenHeight, const PixelRect& bounds,
                             std::vector<std::uint32_t>& inView);

    // The pixels inside `bounds` (from the target's top-left) of the
    // triangles `indices` names (three a triangle) over `corners`, of the
    // groups `groups`, as rectangles that do not overlap; valid until the
    // next call. Indices past the corners name no triangle.
    const std::vector<SDL_Rect>& cover(std::span<const Corner> corners,
                                       std::span<const std::uint32_t> indices,
                                       std::span<const std::uint32_t> groups,
                                       const PixelRect& bounds);

    // The same in steps, so that threads can share a shape's triangles: each
    // marks some into a finder of its own, and one finder takes in the others'
    // marks (over the same bounds) before collecting the runs.
    void start(const PixelRect& bounds);
    // Marks the triangles of share `share` of `shares`: every shares-th of
    // the groups, so that a part of the map in view is shared out too.
    void mark(std::span<const Corner> corners, std::span<const std::uint32_t> indices,
              std::span<const std::uint32_t> groups, std::size_t share = 0, std::size_t shares = 1);
    void takeIn(const TriangleRuns& other);
    const std::vector<SDL_Rect>& collect();

  private:
    void markTriangle(const Corner& a, const Corner& b, const Corner& c);
    void addRow(int y);

    PixelRect bounds_;
    std::size_t rowWords_ = 0;
    std::vector<std::uint64_t> marks_;  // a bit a pixel of the bounds, set where filled
    std::vector<SDL_Rect> rects_;
    std::vector<SDL_Rect> row_;     // this row's runs
    std::size_t lastRowFirst_ = 0;  // in rects_, the runs the last row added or made taller
    std::size_t lastRowCount_ = 0;
};

}  // namespace flagtable
