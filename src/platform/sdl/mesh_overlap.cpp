#include "platform/sdl/mesh_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui.h"

namespace flagtable {
namespace {

using Triangle = OverlapSearch::Triangle;
using Box = OverlapSearch::Box;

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

bool OverlapSearch::takeIn(const Mesh2D& mesh, std::size_t& allowance) {
    for (; taken_ + 2 < mesh.indices.size() && allowance > 0; taken_ += 3, --allowance) {
        Triangle t;
        bool valid = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.indices[taken_ + k];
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
    return taken_ + 2 >= mesh.indices.size();
}

void OverlapSearch::setUpGrid() {
    ready_ = true;
    if (triangles_.size() < 2) {
        next_ = triangles_.size();
        return;
    }
    tolerance_ = std::max(high_.x - low_.x, high_.y - low_.y) * 1e-5f;
    cells_ = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(triangles_.size()))));
    size_ = {std::max(high_.x - low_.x, 1e-12f), std::max(high_.y - low_.y, 1e-12f)};
    grid_.resize(static_cast<std::size_t>(cells_) * cells_);
    comparedWith_.assign(triangles_.size(), triangles_.size());
}

int OverlapSearch::cellOf(float v, float from, float size) const {
    return std::clamp(static_cast<int>((v - from) / size * static_cast<float>(cells_)), 0,
                      cells_ - 1);
}

void OverlapSearch::advance(const Mesh2D& mesh, std::size_t triangles) {
    constexpr std::size_t kTakenInForOneCompared = 8;
    if (!ready_) {
        std::size_t allowance = triangles > SIZE_MAX / kTakenInForOneCompared
                                    ? SIZE_MAX
                                    : triangles * kTakenInForOneCompared;
        if (!takeIn(mesh, allowance)) return;
        setUpGrid();
        triangles = allowance / kTakenInForOneCompared;
    }
    for (const std::size_t end =
             std::min(triangles_.size(), next_ + std::min(triangles, triangles_.size()));
         next_ < end;) {
        if (compareWithEarlier(next_)) {
            found_ = true;
            next_ = triangles_.size();
        } else {
            ++next_;
        }
    }
    if (done()) {
        // Only the answer is kept.
        triangles_ = {};
        boxes_ = {};
        grid_ = {};
        comparedWith_ = {};
    }
}

// Triangles are compared only with those sharing a cell of a grid, a pair in
// many cells once.
bool OverlapSearch::compareWithEarlier(std::size_t i) {
    const Triangle& t = triangles_[i];
    const Box& box = boxes_[i];
    for (int y = cellOf(box.low.y, low_.y, size_.y); y <= cellOf(box.high.y, low_.y, size_.y);
         ++y) {
        for (int x = cellOf(box.low.x, low_.x, size_.x); x <= cellOf(box.high.x, low_.x, size_.x);
             ++x) {
            auto& cell = grid_[static_cast<std::size_t>(y) * cells_ + x];
            for (const std::size_t j : cell) {
                if (comparedWith_[j] == i) continue;
                comparedWith_[j] = i;
                if (overlap(t, box, triangles_[j], boxes_[j], tolerance_)) return true;
            }
            cell.push_back(i);
        }
    }
    return false;
}

bool trianglesOverlap(const Mesh2D& mesh) {
    OverlapSearch search;
    search.advance(mesh, SIZE_MAX);
    return search.overlapping();
}

}  // namespace flagtable
