#include "platform/sdl/triangle_blend.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/sdl/pixel_blend.h"

namespace flagtable {
namespace {

// Of three corners, the one at the top-left and the one at the bottom-right
// of them all, as the renderer picks them (the third when neither of the
// first two is).
int topLeft(std::span<const SDL_Vertex> v, const std::array<int, 3>& k) {
    const auto atOrAbove = [&](int i, int j) {
        const SDL_FPoint &p = v[static_cast<std::size_t>(i)].position,
                         &q = v[static_cast<std::size_t>(j)].position;
        return p.x <= q.x && p.y <= q.y;
    };
    if (atOrAbove(k[0], k[1])) return atOrAbove(k[0], k[2]) ? k[0] : k[2];
    return atOrAbove(k[1], k[2]) ? k[1] : k[2];
}
int bottomRight(std::span<const SDL_Vertex> v, const std::array<int, 3>& k) {
    const auto atOrBelow = [&](int i, int j) {
        const SDL_FPoint &p = v[static_cast<std::size_t>(i)].position,
                         &q = v[static_cast<std::size_t>(j)].position;
        return p.x >= q.x && p.y >= q.y;
    };
    if (atOrBelow(k[0], k[1])) return atOrBelow(k[0], k[2]) ? k[0] : k[2];
    return atOrBelow(k[1], k[2]) ? k[1] : k[2];
}
int other(const std::array<int, 3>& k, int a, int b) {
    for (const int i : k) {
        if (i != a && i != b) return i;
    }
    return k[2];
}

bool rightAngleAt(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c) {
    return (a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x);
}

// The two triangles share two corners and make an upright rectangle.
bool rectangle(std::span<const SDL_Vertex> v, const std::array<int, 3>& last,
               const std::array<int, 3>& now) {
    const auto shared = std::count_if(last.begin(), last.end(), [&](int i) {
        return std::find(now.begin(), now.end(), i) != now.end();
    });
    if (shared != 2) return false;
    const int a = topLeft(v, now), b = bottomRight(v, now);
    const auto at = [&](int i) { return v[static_cast<std::size_t>(i)].position; };
    return rightAngleAt(at(a), at(b), at(other(now, a, b))) &&
           rightAngleAt(at(a), at(b), at(other(last, a, b)));
}

}  // namespace

bool pairsMakeRectangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    // As the renderer walks them: a triangle is paired with the one after it
    // unless it was the second of a rectangle.
    std::optional<std::array<int, 3>> last;
    const auto outside = [&](int k) {
        return k < 0 || static_cast<std::size_t>(k) >= vertices.size();
    };
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::array<int, 3> now{indices[i], indices[i + 1], indices[i + 2]};
        if (std::any_of(now.begin(), now.end(), outside)) return true;  // the renderer's to judge
        if (last && rectangle(vertices, *last, now)) return true;
        last = now;
    }
    return false;
}

bool TriangleBlend::blend(SDL_Surface* target, std::span<const SDL_Vertex> vertices,
                          std::span<const int> indices, const PixelRect& clip, SDL_Color color) {
    if (!target || color.a == 0 || color.a == 255 || !blits_.passes(target->format->format) ||
        pairsMakeRectangles(vertices, indices))
        return false;
    // The corners as the renderer takes them.
    corners_.clear();
    for (const SDL_Vertex& v : vertices)
        corners_.push_back(PixelCorner::of(v.position.x, v.position.y));
    const SDL_Rect area = blendArea(indices, clip, target->w, target->h);
    if (area.w <= 0 || area.h <= 0) return true;
    // The same colour blended over a pixel again and again gives what it
    // gives by the count alone: each triangle counts its pixels, and each
    // pixel is blended as often, in one pass.
    const PixelRect bounds{area.x, area.y, area.w, area.h};
    const auto width = static_cast<std::size_t>(area.w);
    counts_.assign(width * static_cast<std::size_t>(area.h), 0);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto at = [&](std::size_t k) {
            return corners_[static_cast<std::size_t>(indices[i + k])];
        };
        forEachTriangleRow(at(0), at(1), at(2), bounds,
                           [&](std::int64_t y, std::int64_t first, std::int64_t last) {
                               std::uint32_t* row =
                                   &counts_[static_cast<std::size_t>(y - area.y) * width];
                               for (std::int64_t x = first; x <= last; ++x) ++row[x - area.x];
                           });
    }
    pictureBlendStacked(target, area, counts_, color);
    return true;
}

SDL_Rect TriangleBlend::blendArea(std::span<const int> indices, const PixelRect& clip, int width,
                                  int height) const {
    // A triangle's pixels lie in the columns from its left corner up to its
    // right one, and the rows likewise.
    const std::size_t named = indices.size() / 3 * 3;
    std::int64_t left = std::numeric_limits<std::int32_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int32_t>::min(), bottom = right;
    for (std::size_t i = 0; i < named; ++i) {
        const PixelCorner& c = corners_[static_cast<std::size_t>(indices[i])];
        left = std::min<std::int64_t>(left, c.x);
        right = std::max<std::int64_t>(right, c.x);
        top = std::min<std::int64_t>(top, c.y);
        bottom = std::max<std::int64_t>(bottom, c.y);
    }
    const std::int64_t x0 = std::max<std::int64_t>({left, clip.x, 0});
    const std::int64_t x1 = std::min<std::int64_t>({right, std::int64_t{clip.x} + clip.w, width});
    const std::int64_t y0 = std::max<std::int64_t>({top, clip.y, 0});
    const std::int64_t y1 = std::min<std::int64_t>({bottom, std::int64_t{clip.y} + clip.h, height});
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

}  // namespace flagtable
