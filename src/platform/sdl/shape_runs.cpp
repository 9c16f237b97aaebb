#include "platform/sdl/shape_runs.h"

#include <algorithm>

#include "platform/sdl/draw_list_diff.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr std::uint64_t kKeepUnusedFrames = 120;
// Below this many triangles to find, handing them out costs more than it saves.
constexpr std::size_t kTrianglesWorthSharing = 4000;

std::size_t triangles(const Mesh2D& mesh) {
    return mesh.indices.size() / 3;
}

}  // namespace

ShapeRuns::Entry& ShapeRuns::entry(const Shape& shape) {
    Entry& e = entries_[shape.key];
    e.lastUsed = frame_;
    return e;
}

bool ShapeRuns::current(const Entry& entry, const Shape& shape) {
    return entry.mesh == shape.mesh->id && sameMap(entry.toScreen, shape.toScreen) &&
           entry.screenHeight == shape.screenHeight && entry.area == shape.area;
}

void ShapeRuns::find(Entry& entry, const Shape& shape, Finder& finder) {
    entry.mesh = shape.mesh->id;
    entry.toScreen = shape.toScreen;
    entry.screenHeight = shape.screenHeight;
    entry.area = shape.area;
    TriangleRuns::takeCorners(shape.mesh->vertices, shape.toScreen, shape.screenHeight,
                              finder.corners);
    entry.runs = finder.runs.cover(finder.corners, shape.mesh->indices, shape.area);
}

const std::vector<SDL_Rect>& ShapeRuns::of(const Shape& shape) {
    Entry& e = entry(shape);
    if (!current(e, shape)) find(e, shape, finders_.front());
    return e.runs;
}

void ShapeRuns::findAhead(std::span<const Shape> shapes) {
    changed_.clear();
    std::size_t work = 0;
    for (const Shape& shape : shapes) {
        Entry& e = entry(shape);
        if (current(e, shape)) continue;
        changed_.emplace_back(&e, &shape);
        work += triangles(*shape.mesh);
    }
    if (work < kTrianglesWorthSharing) return;
    // The largest first: no worker is left with a large one at the end.
    std::sort(changed_.begin(), changed_.end(), [](const auto& a, const auto& b) {
        return triangles(*a.second->mesh) > triangles(*b.second->mesh);
    });
    finders_.resize(workers_.workers());
    workers_.run(changed_.size(), [this](std::size_t job, std::size_t worker) {
        find(*changed_[job].first, *changed_[job].second, finders_[worker]);
    });
}

void ShapeRuns::endFrame() {
    ++frame_;
    std::erase_if(entries_,
                  [this](const auto& e) { return frame_ - e.second.lastUsed > kKeepUnusedFrames; });
}

}  // namespace flagtable
