#include "platform/sdl/triangle_runs.h"

#include <algorithm>
#include <array>
#include <bit>

namespace flagtable {
namespace {

using Corner = TriangleRuns::Corner;

// A corner with one bit of fixed point, so that pixel centres are whole too.
struct FixedPoint {
    std::int64_t x, y;
    explicit FixedPoint(const Corner& c)
        : x(static_cast<std::int64_t>(c.x) * 2), y(static_cast<std::int64_t>(c.y) * 2) {}
    FixedPoint(std::int64_t px, std::int64_t py) : x(px), y(py) {}
};

// As the painter hands the renderer a corner, then as the renderer takes it.
Corner corner(const Affine2D& toScreen, Vec2 local, float screenHeight) {
    const Vec2 p = toScreen.apply(local);
    return Corner::of(p.x, screenHeight - p.y);
}

std::int64_t cross(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool topLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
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

// Sets the bits [from, from + count) of a row.
void markRun(std::uint64_t* row, std::int64_t from, std::int64_t count) {
    std::int64_t word = from >> 6;
    const int bit = static_cast<int>(from & 63);
    if (bit + count <= 64) {
        const std::uint64_t ones = count == 64 ? ~0ull : ((1ull << count) - 1);
        row[word] |= ones << bit;
        return;
    }
    row[word++] |= ~0ull << bit;
    count -= 64 - bit;
    for (; count >= 64; count -= 64) row[word++] = ~0ull;
    if (count > 0) row[word] |= (1ull << count) - 1;
}

}  // namespace

void TriangleRuns::takeCorners(std::span<const Vec2> vertices, const Affine2D& toScreen,
                               int screenHeight, std::vector<Corner>& corners) {
    const auto height = static_cast<float>(screenHeight);
    // Written in place, a loop the compiler takes many corners a step.
    corners.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        corners[i] = corner(toScreen, vertices[i], height);
}

const std::vector<SDL_Rect>& TriangleRuns::cover(std::span<const Corner> corners,
                                                 std::span<const std::uint32_t> indices,
                                                 const PixelRect& bounds) {
    start(bounds);
    mark(corners, indices);
    return collect();
}

void TriangleRuns::start(const PixelRect& bounds) {
    bounds_ = bounds;
    const bool empty = bounds.w <= 0 || bounds.h <= 0;
    rowWords_ = empty ? 0 : (static_cast<std::size_t>(bounds.w) + 63) / 64;
    marks_.assign(empty ? 0 : rowWords_ * static_cast<std::size_t>(bounds.h), 0);
}

void TriangleRuns::mark(std::span<const Corner> corners, std::span<const std::uint32_t> indices,
                        std::size_t share, std::size_t shares) {
    constexpr std::size_t kRun = 32 * 3;  // indices
    if (marks_.empty()) return;
    for (std::size_t run = share * kRun; run < indices.size(); run += shares * kRun) {
        const std::size_t end = std::min(indices.size(), run + kRun);
        for (std::size_t i = run; i + 2 < end; i += 3) {
            if (indices[i] >= corners.size() || indices[i + 1] >= corners.size() ||
                indices[i + 2] >= corners.size())
                continue;
            markTriangle(corners[indices[i]], corners[indices[i + 1]], corners[indices[i + 2]]);
        }
    }
}

void TriangleRuns::takeIn(const TriangleRuns& other) {
    const std::size_t n = std::min(marks_.size(), other.marks_.size());
    for (std::size_t i = 0; i < n; ++i) marks_[i] |= other.marks_[i];
}

const std::vector<SDL_Rect>& TriangleRuns::collect() {
    rects_.clear();
    lastRowFirst_ = lastRowCount_ = 0;
    if (marks_.empty()) return rects_;
    for (int y = 0; y < bounds_.h; ++y) addRow(y);
    return rects_;
}

void TriangleRuns::markTriangle(const Corner& ca, const Corner& cb, const Corner& cc) {
    const auto [left, right] = std::minmax({ca.x, cb.x, cc.x});
    const auto [top, bottom] = std::minmax({ca.y, cb.y, cc.y});
    const std::int64_t firstColumn = std::max(left, bounds_.x);
    const std::int64_t lastColumn = std::min<std::int64_t>(right, bounds_.x + bounds_.w) - 1;
    const std::int64_t firstRow = std::max(top, bounds_.y);
    const std::int64_t endRow = std::min<std::int64_t>(bottom, bounds_.y + bounds_.h);
    if (firstColumn > lastColumn || firstRow >= endRow) return;
    const FixedPoint a(ca), b(cb), c(cc);
    const std::int64_t area = cross(a, b, c);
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
    const auto edgeFacing = [&](int k, std::int64_t row) {
        return EdgeTest(*corner[(k + 1) % 3], *corner[(k + 2) % 3], clockwise, row);
    };
    const auto markRows = [&](std::int64_t from, std::int64_t end, EdgeTest& one, EdgeTest& other) {
        std::uint64_t* line = &marks_[static_cast<std::size_t>(from - bounds_.y) * rowWords_];
        for (std::int64_t y = from; y < end; ++y, line += rowWords_) {
            std::int64_t first = firstColumn, last = lastColumn;
            one.narrow(first, last);
            other.narrow(first, last);
            if (first <= last) markRun(line, first - bounds_.x, last - first + 1);
        }
    };
    const std::int64_t middle = std::clamp(corner[byHeight[1]]->y / 2, firstRow, endRow);
    EdgeTest longest = edgeFacing(byHeight[1], firstRow);
    if (firstRow < middle) {
        EdgeTest upper = edgeFacing(byHeight[2], firstRow);
        markRows(firstRow, middle, longest, upper);
    }
    if (middle < endRow) {
        EdgeTest lower = edgeFacing(byHeight[0], middle);
        markRows(middle, endRow, longest, lower);
    }
}

// A row's runs, or the last row's made a pixel taller when they are the same.
void TriangleRuns::addRow(int y) {
    const std::uint64_t* line = &marks_[static_cast<std::size_t>(y) * rowWords_];
    row_.clear();
    const auto addRun = [&](int from, int to) {
        row_.push_back({bounds_.x + from, bounds_.y + y, to - from, 1});
    };
    bool inRun = false;
    int runStart = 0;
    for (std::size_t w = 0; w < rowWords_; ++w) {
        const std::uint64_t word = line[w];
        const int base = static_cast<int>(w * 64);
        // The next bit that ends what is found so far: a set one out of a
        // run, an unset one in it.
        for (int at = 0; at < 64;) {
            const std::uint64_t ahead = (inRun ? ~word : word) >> at;
            if (ahead == 0) break;
            at += std::countr_zero(ahead);
            if (inRun) addRun(runStart, base + at);
            runStart = base + at;
            inRun = !inRun;
        }
    }
    if (inRun) addRun(runStart, bounds_.w);
    const auto sameRuns = [](const SDL_Rect& last, const SDL_Rect& now) {
        return last.x == now.x && last.w == now.w;
    };
    const auto last = rects_.begin() + static_cast<std::ptrdiff_t>(lastRowFirst_);
    if (!row_.empty() && row_.size() == lastRowCount_ &&
        std::equal(row_.begin(), row_.end(), last, sameRuns)) {
        std::for_each(last, rects_.end(), [](SDL_Rect& r) { ++r.h; });
        return;
    }
    lastRowFirst_ = rects_.size();
    lastRowCount_ = row_.size();
    rects_.insert(rects_.end(), row_.begin(), row_.end());
}

}  // namespace flagtable
