#include "platform/sdl/triangle_runs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace flagtable {
namespace {

using Corner = TriangleRuns::Corner;

// As the painter hands the renderer a corner, then as the renderer takes it.
Corner corner(const Affine2D& toScreen, Vec2 local, float screenHeight) {
    const Vec2 p = toScreen.apply(local);
    return Corner::of(p.x, screenHeight - p.y);
}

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

TriangleRuns::GroupExtent measureGroup(const TriangleRuns::Placed& shape, std::size_t group) {
    constexpr std::size_t kGroup = TriangleRuns::kGroupTriangles * 3;  // indices
    TriangleRuns::GroupExtent e{
        {INFINITY, INFINITY}, {-INFINITY, -INFINITY}, std::numeric_limits<std::uint32_t>::max(), 0};
    const std::size_t end = std::min(shape.indices.size(), (group + 1) * kGroup);
    for (std::size_t i = group * kGroup; i < end; ++i) {
        const std::uint32_t v = shape.indices[i];
        if (v >= shape.vertices.size()) continue;
        const Vec2 p = shape.vertices[v];
        e.low = {std::min(e.low.x, p.x), std::min(e.low.y, p.y)};
        e.high = {std::max(e.high.x, p.x), std::max(e.high.y, p.y)};
        e.firstVertex = std::min(e.firstVertex, v);
        e.endVertex = std::max(e.endVertex, v + 1);
    }
    return e;
}

}  // namespace

std::size_t TriangleRuns::groupsOf(std::span<const std::uint32_t> indices) {
    constexpr std::size_t kGroup = kGroupTriangles * 3;
    return (indices.size() + kGroup - 1) / kGroup;
}

const std::vector<SDL_Rect>& TriangleRuns::cover(const Placed& shape,
                                                 std::span<GroupExtent> extents, bool measure,
                                                 const PixelRect& bounds) {
    start(bounds);
    mark(shape, extents, measure, 0, extents.size());
    return collect();
}

void TriangleRuns::start(const PixelRect& bounds) {
    bounds_ = bounds;
    const bool empty = bounds.w <= 0 || bounds.h <= 0;
    rowWords_ = empty ? 0 : (static_cast<std::size_t>(bounds.w) + 63) / 64;
    marks_.assign(empty ? 0 : rowWords_ * static_cast<std::size_t>(bounds.h), 0);
}

bool TriangleRuns::inView(const GroupExtent& e, const Affine2D& toScreen,
                          float screenHeight) const {
    // The map is affine: the corners' places lie within those of the extent's corners.
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Vec2 local : {e.low, e.high, Vec2{e.low.x, e.high.y}, Vec2{e.high.x, e.low.y}}) {
        const Vec2 p = toScreen.apply(local);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, screenHeight - p.y);
        bottom = std::max(bottom, screenHeight - p.y);
    }
    // A triangle has pixels only within its corners' whole pixels, right and bottom excluded.
    return !(right + 1 < static_cast<float>(bounds_.x) ||
             left - 1 >= static_cast<float>(bounds_.x + bounds_.w) ||
             bottom + 1 < static_cast<float>(bounds_.y) ||
             top - 1 >= static_cast<float>(bounds_.y + bounds_.h));
}

std::size_t TriangleRuns::mark(const Placed& shape, std::span<GroupExtent> extents, bool measure,
                               std::size_t first, std::size_t end) {
    constexpr std::size_t kGroup = kGroupTriangles * 3;  // indices
    const auto height = static_cast<float>(shape.screenHeight);
    end = std::min(end, extents.size());
    inView_.clear();
    std::uint32_t from = std::numeric_limits<std::uint32_t>::max(), to = 0;
    for (std::size_t group = first; group < end; ++group) {
        // Measured even where nothing is marked: the extents are kept.
        if (measure) extents[group] = measureGroup(shape, group);
        const GroupExtent& e = extents[group];
        if (marks_.empty() || e.endVertex == 0 || !inView(e, shape.toScreen, height)) continue;
        inView_.push_back(static_cast<std::uint32_t>(group));
        from = std::min(from, e.firstVertex);
        to = std::max(to, e.endVertex);
    }
    if (inView_.empty()) return 0;
    // A map's groups use the vertices near theirs: the corners of those in
    // view are taken once each, and most of a zoomed map's never.
    takeCorners(shape, from, to);
    const auto at = [this](std::uint32_t v) -> const Corner& { return corners_[v - cornersFrom_]; };
    for (const std::uint32_t group : inView_) {
        const std::size_t last = std::min(shape.indices.size(), (group + 1) * kGroup);
        for (std::size_t i = group * kGroup; i + 2 < last; i += 3) {
            const std::uint32_t a = shape.indices[i], b = shape.indices[i + 1],
                                c = shape.indices[i + 2];
            if (a >= to || b >= to || c >= to) continue;  // past the vertices: none
            markTriangle(at(a), at(b), at(c));
        }
    }
    return inView_.size();
}

void TriangleRuns::takeCorners(const Placed& shape, std::uint32_t first, std::uint32_t end) {
    const auto height = static_cast<float>(shape.screenHeight);
    cornersFrom_ = first;
    // Written in place, a loop the compiler takes many corners a step.
    corners_.resize(end - first);
    for (std::uint32_t v = first; v < end; ++v)
        corners_[v - first] = corner(shape.toScreen, shape.vertices[v], height);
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

void TriangleRuns::markTriangle(const Corner& a, const Corner& b, const Corner& c) {
    forEachTriangleRow(
        a, b, c, bounds_, [&](std::int64_t y, std::int64_t first, std::int64_t last) {
            std::uint64_t* line = &marks_[static_cast<std::size_t>(y - bounds_.y) * rowWords_];
            markRun(line, first - bounds_.x, last - first + 1);
        });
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
