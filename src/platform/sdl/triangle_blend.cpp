#include "platform/sdl/triangle_blend.h"

#include <algorithm>
#include <array>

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
    // The corners as the renderer takes them (`TriangleRuns`).
    corners_.clear();
    for (const SDL_Vertex& v : vertices)
        corners_.push_back(TriangleRuns::Corner::of(v.position.x, v.position.y));
    const SDL_Rect within{clip.x, clip.y, clip.w, clip.h};
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::array<std::uint32_t, 3> corner{static_cast<std::uint32_t>(indices[i]),
                                                  static_cast<std::uint32_t>(indices[i + 1]),
                                                  static_cast<std::uint32_t>(indices[i + 2])};
        const auto [left, right] =
            std::minmax({corners_[corner[0]].x, corners_[corner[1]].x, corners_[corner[2]].x});
        const auto [top, bottom] =
            std::minmax({corners_[corner[0]].y, corners_[corner[1]].y, corners_[corner[2]].y});
        const int x0 = std::max(clip.x, left), y0 = std::max(clip.y, top);
        const int x1 = std::min(clip.x + clip.w, right), y1 = std::min(clip.y + clip.h, bottom);
        if (x0 >= x1 || y0 >= y1) continue;
        pictureBlend(target, runs_.cover(corners_, corner, {x0, y0, x1 - x0, y1 - y0}), within,
                     color);
    }
    return true;
}

}  // namespace flagtable
