/*
 * Keeps the changed parts of the screen as a short list of pixel rectangles. A change enters
 * through add, is turned into whole pixels by pixelsOf and goes to insert, which leaves no two
 * rectangles meeting, at most kMostRects of them, and the full screen alone once they cover over
 * half of it. insert and mergeCheapestPair call each other, which ends because a merge takes out
 * two rectangles and puts back one. coveredBy works on whatever list it is given and needs no
 * region.
 */
#include "platform/sdl/dirty_region.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace flagtable {
namespace {

constexpr std::size_t kMostRects = 6;
// Past this share of the screen one full pass is cheaper than several.
constexpr float kWholeScreenShare = 0.5f;

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

// Overlapping or touching.
bool meets(const PixelRect& a, const PixelRect& b) {
    // With <= where overlaps has <, rectangles at x 0 and 10, each 10 wide and in the same rows,
    // meet without overlapping.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

PixelRect pixelsOf(const ScreenRect& rect, ScreenSize screen) {
    if (!(rect.w >= 0 && rect.h >= 0)) return {};  // also what is not a number
    const auto height = static_cast<float>(screen.height);
    // The y axis is turned over here. On a screen 100 high, x 10.5, y 20, 5 wide and 10 high gives
    // left 9, right 17, top 69 and bottom 81.
    const float left = std::max(0.0f, std::floor(rect.x) - 1);
    const float right = std::min(static_cast<float>(screen.width), std::ceil(rect.x + rect.w) + 1);
    const float top = std::max(0.0f, std::floor(height - (rect.y + rect.h)) - 1);
    const float bottom = std::min(height, std::ceil(height - rect.y) + 1);
    // Clamping leaves the edges of a rectangle off the screen crossed: x 2000 on a width of 1280
    // has left 1999 and right 1280.
    if (!(right > left && bottom > top)) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

bool coveredBy(const PixelRect& rect, std::span<const PixelRect> cover) {
    if (rect.area() <= 0) return true;
    const int right = rect.x + rect.w, bottom = rect.y + rect.h;
    // Column by column between the rectangles' edges, each column's spans must
    // reach from the top to the bottom.
    std::vector<int> edges{rect.x, right};
    for (const PixelRect& c : cover) {
        if (!overlaps(c, rect)) continue;
        edges.push_back(std::clamp(c.x, rect.x, right));
        edges.push_back(std::clamp(c.x + c.w, rect.x, right));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int, int>> spans;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        spans.clear();
        for (const PixelRect& c : cover) {
            // Columns are cut at the sides of every cover that overlaps `rect`, so such a cover
            // spans a column's full width or none of it.
            if (c.x <= edges[e] && c.x + c.w >= edges[e + 1] && c.h > 0)
                spans.emplace_back(c.y, c.y + c.h);
        }
        std::sort(spans.begin(), spans.end());
        int reached = rect.y;
        // For rows 0 to 10, spans 0-4 and 3-10 reach 4, then 10. Spans 0-4 and 5-10 stop at 4, as
        // row 4 is bare.
        for (const auto& [top, end] : spans) {
            if (top > reached) break;
            reached = std::max(reached, end);
        }
        if (reached < bottom) return false;
    }
    return true;
}

void DirtyRegion::add(const ScreenRect& rect) {
    const PixelRect pixels = pixelsOf(rect, screen_);
    if (pixels.area() > 0) insert(pixels);
}

void DirtyRegion::addAll() {
    rects_.clear();
    if (screen_.width > 0 && screen_.height > 0)
        rects_.push_back({0, 0, screen_.width, screen_.height});
}

bool DirtyRegion::all() const {
    return rects_.size() == 1 && rects_[0] == PixelRect{0, 0, screen_.width, screen_.height};
}

void DirtyRegion::insert(PixelRect rect) {
    // A union can reach others it did not before: take them in until none is left.
    for (auto it = rects_.begin(); it != rects_.end();) {
        if (meets(*it, rect)) {
            rect = unite(rect, *it);
            rects_.erase(it);
            // erase invalidates the iterator, and the grown rectangle may now meet ones already
            // passed.
            it = rects_.begin();
        } else {
            ++it;
        }
    }
    rects_.push_back(rect);
    if (rects_.size() > kMostRects) mergeCheapestPair();
    // No two rectangles meet by now, so the sum counts no pixel twice. At 1280x720 the limit is
    // 460,800 pixels.
    long long covered = 0;
    for (const PixelRect& r : rects_) covered += r.area();
    if (static_cast<float>(covered) >
        kWholeScreenShare * static_cast<float>(screen_.width) * static_cast<float>(screen_.height))
        addAll();
}

void DirtyRegion::mergeCheapestPair() {
    std::size_t first = 0, second = 1;
    long long least = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        for (std::size_t j = i + 1; j < rects_.size(); ++j) {
            // The pixels a union adds beyond its two parts: 10x10 squares at x 0 and x 20 in the
            // same rows unite to 300, a growth of 100.
            const long long growth = static_cast<long long>(unite(rects_[i], rects_[j]).area()) -
                                     rects_[i].area() - rects_[j].area();
            if (growth < least) {
                least = growth;
                first = i;
                second = j;
            }
        }
    }
    const PixelRect merged = unite(rects_[first], rects_[second]);
    // `second` is the higher index, so erasing it first leaves `first` valid.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(second));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(first));
    // Goes through insert again because the union may meet other rectangles.
    insert(merged);
}

}  // namespace flagtable
