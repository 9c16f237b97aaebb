#include "platform/sdl/mesh_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/ui.h"

namespace flagtable {
namespace {

using Triangle = std::array<Vec2, 3>;

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Whether one of `t`'s edges has all of `u` on or beyond its outer side.
bool edgeSeparates(const Triangle& t, const Triangle& u, float tolerance) {
    for (int k = 0; k < 3; ++k) {
        const Vec2 a = t[k], b = t[(k + 1) % 3];
        const Vec2 normal{b.y - a.y, a.x - b.x};
        const float inside =
            normal.x * (t[(k + 2) % 3].x - a.x) + normal.y * (t[(k + 2) % 3].y - a.y);
        const float side = inside > 0 ? 1.0f : -1.0f;
        const float margin = tolerance * std::hypot(normal.x, normal.y);
        bool allBeyond = true;
        for (const Vec2& p : u) {
            const float d = side * (normal.x * (p.x - a.x) + normal.y * (p.y - a.y));
            if (d > margin) {
                allBeyond = false;
                break;
            }
        }
        if (allBeyond) return true;
    }
    return false;
}

struct Box {
    Vec2 low, high;
};

Box boxOf(const Triangle& t) {
    const auto [minX, maxX] = std::minmax({t[0].x, t[1].x, t[2].x});
    const auto [minY, maxY] = std::minmax({t[0].y, t[1].y, t[2].y});
    return {{minX, minY}, {maxX, maxY}};
}

// Boxes apart by more than the tolerance settle it without the edges.
bool overlap(const Triangle& t, const Box& tBox, const Triangle& u, const Box& uBox,
             float tolerance) {
    if (tBox.high.x < uBox.low.x + tolerance || uBox.high.x < tBox.low.x + tolerance ||
        tBox.high.y < uBox.low.y + tolerance || uBox.high.y < tBox.low.y + tolerance)
        return false;
    return !edgeSeparates(t, u, tolerance) && !edgeSeparates(u, t, tolerance);
}

}  // namespace

bool trianglesOverlap(const Mesh2D& mesh) {
    std::vector<Triangle> triangles;
    Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Triangle t;
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.indices[i + k];
            valid = valid && index < mesh.vertices.size();
            if (valid) t[k] = mesh.vertices[index];
        }
        // A flat triangle draws nothing.
        if (!valid || cross(t[1] - t[0], t[2] - t[0]) == 0) continue;
        for (const Vec2& p : t) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        triangles.push_back(t);
    }
    if (triangles.size() < 2) return false;
    // Triangles are compared only with those sharing a cell of a grid.
    const float extent = std::max(high.x - low.x, high.y - low.y);
    const float tolerance = extent * 1e-5f;
    const int cells =
        std::max(1, static_cast<int>(std::sqrt(static_cast<float>(triangles.size()))));
    const auto cellOf = [&](float v, float from, float size) {
        return std::clamp(static_cast<int>((v - from) / size * static_cast<float>(cells)), 0,
                          cells - 1);
    };
    std::vector<std::vector<std::size_t>> grid(static_cast<std::size_t>(cells) * cells);
    std::vector<Box> boxes;
    for (const Triangle& t : triangles) boxes.push_back(boxOf(t));
    const float width = std::max(high.x - low.x, 1e-12f), height = std::max(high.y - low.y, 1e-12f);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        const Box& box = boxes[i];
        for (int y = cellOf(box.low.y, low.y, height); y <= cellOf(box.high.y, low.y, height);
             ++y) {
            for (int x = cellOf(box.low.x, low.x, width); x <= cellOf(box.high.x, low.x, width);
                 ++x) {
                auto& cell = grid[static_cast<std::size_t>(y) * cells + x];
                for (const std::size_t j : cell) {
                    if (overlap(t, box, triangles[j], boxes[j], tolerance)) return true;
                }
                cell.push_back(i);
            }
        }
    }
    return false;
}

}  // namespace flagtable
