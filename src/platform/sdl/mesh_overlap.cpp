/*
 * Tells whether two triangles of a mesh share some area, by looking for an edge that separates
 * them. The constructor of `OverlapSearch` copies the usable triangles and derives the tolerance
 * and the grid from their bounds. `overlapping` then enters the triangles one at a time, comparing
 * each with those already in its cells, and stops at the first overlap. The search fills the grid
 * as it goes, so one object serves one search.
 */
#include "platform/sdl/mesh_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui.h"

namespace flagtable {
namespace {

using Triangle = std::array<Vec2, 3>;
struct Box {
    Vec2 low, high;
};

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Whether one of `t`'s edges has all of `u` on or beyond its outer side.
bool edgeSeparates(const Triangle& t, const Triangle& u, float tolerance) {
    for (int k = 0; k < 3; ++k) {
        const Vec2 a = t[k], b = t[(k + 1) % 3];
        const Vec2 normal{b.y - a.y, a.x - b.x};
        // The third corner shows which side of the edge is inside, so triangles of either winding
        // work.
        const float inside =
            normal.x * (t[(k + 2) % 3].x - a.x) + normal.y * (t[(k + 2) % 3].y - a.y);
        const float side = inside > 0 ? 1.0f : -1.0f;
        // The normal is as long as the edge, and so are the distances below scaled; the tolerance
        // is scaled alike. An edge of length 4 turns a tolerance of 0.01 into a margin of 0.04.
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

Box boxOf(const Triangle& t) {
    const auto [minX, maxX] = std::minmax({t[0].x, t[1].x, t[2].x});
    const auto [minY, maxY] = std::minmax({t[0].y, t[1].y, t[2].y});
    return {{minX, minY}, {maxX, maxY}};
}

// Boxes apart by more than the tolerance settle it without the edges.
bool overlap(const Triangle& t, const Box& tBox, const Triangle& u, const Box& uBox,
             float tolerance) {
    // Boxes that touch or overlap by less than the tolerance end here too: if one ends at x = 1
    // where the other begins, 1 < 1 + tolerance holds.
    if (tBox.high.x < uBox.low.x + tolerance || uBox.high.x < tBox.low.x + tolerance ||
        tBox.high.y < uBox.low.y + tolerance || uBox.high.y < tBox.low.y + tolerance)
        return false;
    // Convex shapes that share no area are separated by an edge of one of them, but it may belong
    // to either, so both are tried.
    return !edgeSeparates(t, u, tolerance) && !edgeSeparates(u, t, tolerance);
}

// The triangles drawn, flat ones left out, compared only with those sharing
// a cell of a grid over them all, a pair in many cells once.
class OverlapSearch {
  public:
    explicit OverlapSearch(const Mesh2D& mesh) {
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            Triangle t;
            bool valid = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint32_t index = mesh.indices[i + k];
                // One index out of range drops the whole triangle; `valid` stays false for its
                // remaining corners.
                valid = valid && index < mesh.vertices.size();
                if (valid) t[k] = mesh.vertices[index];
            }
            // A flat triangle draws nothing.
            if (!valid || cross(t[1] - t[0], t[2] - t[0]) == 0) continue;
            for (const Vec2& p : t) {
                low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y)};
                high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y)};
            }
            triangles_.push_back(t);
            boxes_.push_back(boxOf(t));
        }
        // Relative to the longer side of the bounds, so the answer does not depend on the mesh's
        // scale: 1000 units give 0.01.
        tolerance_ = std::max(high_.x - low_.x, high_.y - low_.y) * 1e-5f;
        // About one cell a triangle: 10,000 triangles make a grid of 100 by 100.
        cells_ = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(triangles_.size()))));
        // The lower limit keeps the division in `cellOf` away from zero.
        size_ = {std::max(high_.x - low_.x, 1e-12f), std::max(high_.y - low_.y, 1e-12f)};
        grid_.resize(static_cast<std::size_t>(cells_) * cells_);
        // The count is no triangle's index, so it marks a triangle as not compared yet.
        comparedWith_.assign(triangles_.size(), triangles_.size());
    }

    bool overlapping() {
        for (std::size_t i = 0; i < triangles_.size(); ++i) {
            if (compareWithEarlier(i)) return true;
        }
        return false;
    }

  private:
    int cellOf(float v, float from, float size) const {
        // A point on the upper bound computes to `cells_` itself, and the clamp puts it in the
        // last cell: 10 becomes 9 with ten cells.
        return std::clamp(static_cast<int>((v - from) / size * static_cast<float>(cells_)), 0,
                          cells_ - 1);
    }

    // A triangle enters each cell its box touches, so two whose boxes share area meet in at least
    // one cell.
    bool compareWithEarlier(std::size_t i) {
        const Triangle& t = triangles_[i];
        const Box& box = boxes_[i];
        for (int y = cellOf(box.low.y, low_.y, size_.y); y <= cellOf(box.high.y, low_.y, size_.y);
             ++y) {
            for (int x = cellOf(box.low.x, low_.x, size_.x);
                 x <= cellOf(box.high.x, low_.x, size_.x); ++x) {
                auto& cell = grid_[static_cast<std::size_t>(y) * cells_ + x];
                for (const std::size_t j : cell) {
                    if (comparedWith_[j] == i) continue;
                    comparedWith_[j] = i;
                    if (overlap(t, box, triangles_[j], boxes_[j], tolerance_)) return true;
                }
                // Added after the comparisons, so that a triangle never meets itself.
                cell.push_back(i);
            }
        }
        return false;
    }

    std::vector<Triangle> triangles_;
    std::vector<Box> boxes_;
    float tolerance_ = 0;
    int cells_ = 1;  // a side of the grid
    Vec2 low_{INFINITY, INFINITY}, high_{-INFINITY, -INFINITY}, size_;
    std::vector<std::vector<std::size_t>> grid_;
    std::vector<std::size_t> comparedWith_;  // of each triangle, the last compared with it
};

}  // namespace

// Works on the mesh and a temporary of its own, with no shared state, which lets `MeshPictures`
// call it from a worker.
bool trianglesOverlap(const Mesh2D& mesh) {
    return OverlapSearch(mesh).overlapping();
}

}  // namespace flagtable
