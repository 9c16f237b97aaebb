#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/sdl/dirty_region.h"

namespace flagtable {

// A triangle's corner as SDL's software renderer takes it: the whole pixel,
// cut towards zero. (Half the size of the 64 bits the edge tests need: the
// land's corners are read at random, and stay in the cache.)
struct PixelCorner {
    std::int32_t x, y;
    // Of a point as handed to the renderer (pixels from the top-left).
    static PixelCorner of(float x, float y) { return {static_cast<int>(x), static_cast<int>(y)}; }
};

namespace triangle_rows {

// A corner with one bit of fixed point, so that pixel centres are whole too.
struct FixedPoint {
    std::int64_t x, y;
    explicit FixedPoint(const PixelCorner& c)
        : x(static_cast<std::int64_t>(c.x) * 2), y(static_cast<std::int64_t>(c.y) * 2) {}
    FixedPoint(std::int64_t px, std::int64_t py) : x(px), y(py) {}
};

inline std::int64_t cross(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline bool topLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// One edge's test as the renderer makes it, signed so that the inside is
// positive: `over + perColumn * x >= 0` at pixel column x of a row. Along the
// rows it bounds the columns from the left or from the right, or it lets
// every column pass or none. The bound is guessed in floating point (a
// division costs more than the rest of a row) and set right in integers.
class EdgeTest {
  public:
    EdgeTest(const FixedPoint& a, const FixedPoint& b, bool clockwise, std::int64_t firstRow)
        : EdgeTest(clockwise ? 1 : -1, a, b, topLeft(a, b, clockwise) ? 0 : 1,
                   FixedPoint{1, 2 * firstRow + 1}) {}

    // Narrows the columns [from, to] to those that pass; the next row after.
    // The guess is a column off at most, where the bound is a whole column.
    void narrow(std::int64_t& from, std::int64_t& to) {
        if (perColumn_ > 0) {
            std::int64_t x = floorOf(static_cast<double>(-over_) * inverse_);
            if (!passes(x)) ++x;
            from = std::max(from, x);
        } else if (perColumn_ < 0) {
            std::int64_t x = floorOf(static_cast<double>(-over_) * inverse_);
            if (passes(x + 1)) ++x;
            to = std::min(to, x);
        } else if (over_ < 0) {
            to = from - 1;
        }
        over_ += perRow_;
    }

  private:
    EdgeTest(std::int64_t sign, const FixedPoint& a, const FixedPoint& b, std::int64_t least,
             const FixedPoint& centre)
        : perColumn_(-2 * sign * (b.y - a.y)),
          perRow_(2 * sign * (b.x - a.x)),
          over_(sign * cross(a, b, centre) - least),
          inverse_(perColumn_ == 0 ? 0 : 1.0 / static_cast<double>(perColumn_)) {}

    bool passes(std::int64_t x) const { return over_ + perColumn_ * x >= 0; }
    // Without a call to the library's floor.
    static std::int64_t floorOf(double v) {
        const auto x = static_cast<std::int64_t>(v);
        return static_cast<double>(x) > v ? x - 1 : x;
    }

    std::int64_t perColumn_, perRow_;
    std::int64_t over_;  // the test's margin at column zero of this row
    double inverse_;
};

}  // namespace triangle_rows

// The pixels SDL's software renderer fills for one triangle within `bounds`
// (from the target's top-left), a row at a time from the top: the renderer's
// rule to the pixel, with pixel centres tested against the edges by its
// top-left rule (`SDL_SW_FillTriangle`), in 64-bit arithmetic where the
// renderer's 32 bits would overflow far off the screen. `row(y, first, last)`
// is called for each row that has pixels, its columns [first, last].
template <class Row>
void forEachTriangleRow(const PixelCorner& ca, const PixelCorner& cb, const PixelCorner& cc,
                        const PixelRect& bounds, Row&& row) {
    using triangle_rows::EdgeTest;
    using triangle_rows::FixedPoint;
    const auto [left, right] = std::minmax({ca.x, cb.x, cc.x});
    const auto [top, bottom] = std::minmax({ca.y, cb.y, cc.y});
    const std::int64_t firstColumn = std::max(left, bounds.x);
    const std::int64_t lastColumn = std::min<std::int64_t>(right, bounds.x + bounds.w) - 1;
    const std::int64_t firstRow = std::max(top, bounds.y);
    const std::int64_t endRow = std::min<std::int64_t>(bottom, bounds.y + bounds.h);
    if (firstColumn > lastColumn || firstRow >= endRow) return;
    const FixedPoint a(ca), b(cb), c(cc);
    const std::int64_t area = triangle_rows::cross(a, b, c);
    if (area == 0) return;
    const bool clockwise = area > 0;
    // Above the middle corner the edge below it bounds nothing, and below it
    // the edge above: a row needs two tests. No pixel centre is level with a
    // corner (centres are odd in the fixed point, corners even).
    const std::array<const FixedPoint*, 3> corner{&a, &b, &c};
    std::array<int, 3> byHeight{0, 1, 2};
    // Three compare-and-swaps: a library sort's call costs more than a small triangle.
    const auto order = [&](int i, int j) {
        if (corner[byHeight[j]]->y < corner[byHeight[i]]->y) std::swap(byHeight[i], byHeight[j]);
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    const auto edgeFacing = [&](int k, std::int64_t from) {
        return EdgeTest(*corner[(k + 1) % 3], *corner[(k + 2) % 3], clockwise, from);
    };
    const auto rows = [&](std::int64_t from, std::int64_t end, EdgeTest& one, EdgeTest& other) {
        for (std::int64_t y = from; y < end; ++y) {
            std::int64_t first = firstColumn, last = lastColumn;
            one.narrow(first, last);
            other.narrow(first, last);
            if (first <= last) row(y, first, last);
        }
    };
    const std::int64_t middle = std::clamp(corner[byHeight[1]]->y / 2, firstRow, endRow);
    EdgeTest longest = edgeFacing(byHeight[1], firstRow);
    if (firstRow < middle) {
        EdgeTest upper = edgeFacing(byHeight[2], firstRow);
        rows(firstRow, middle, longest, upper);
    }
    if (middle < endRow) {
        EdgeTest lower = edgeFacing(byHeight[0], middle);
        rows(middle, endRow, longest, lower);
    }
}

}  // namespace flagtable
