#include "platform/sdl/shape_runs.h"

#include <algorithm>

#include "platform/sdl/draw_list_diff.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr std::uint64_t kKeepUnusedFrames = 120;
// Below this many triangles to find, handing them out costs more than it saves.
constexpr std::size_t kTrianglesWorthSharing = 4000;

std::size_t triangles(const ShapeRuns::Shape& shape) {
    return shape.indices.size() / 3;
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
    keep(entry, shape);
    place(entry, shape, finder.corners, finder.groups);
    entry.runs = finder.runs.cover(finder.corners, shape.indices, finder.groups, shape.area);
}

void ShapeRuns::place(Entry& entry, const Shape& shape, std::vector<TriangleRuns::Corner>& corners,
                      std::vector<std::uint32_t>& groups) {
    // The same triangles of the same mesh: a kept list of them is not made again.
    const bool measured = entry.measuredMesh == shape.mesh->id &&
                          entry.measured.data() == shape.indices.data() &&
                          entry.measured.size() == shape.indices.size();
    if (!measured) {
        TriangleRuns::measureGroups(shape.mesh->vertices, shape.indices, entry.extents);
        entry.measuredMesh = shape.mesh->id;
        entry.measured = shape.indices;
    }
    TriangleRuns::takeCorners(shape.mesh->vertices, shape.toScreen, shape.screenHeight, corners);
    TriangleRuns::groupsInView(entry.extents, shape.toScreen, shape.screenHeight, shape.area,
                               groups);
}

void ShapeRuns::keep(Entry& entry, const Shape& shape) {
    entry.mesh = shape.mesh->id;
    entry.toScreen = shape.toScreen;
    entry.screenHeight = shape.screenHeight;
    entry.area = shape.area;
}

const std::vector<SDL_Rect>& ShapeRuns::of(const Shape& shape) {
    Entry& e = entry(shape);
    if (!current(e, shape)) find(e, shape, finder_);
    return e.runs;
}

void ShapeRuns::findAhead(std::span<const Shape> shapes) {
    changed_.clear();
    std::size_t work = 0;
    for (const Shape& shape : shapes) {
        Entry& e = entry(shape);
        // A key twice in a frame is found again when drawn, not by two workers at once.
        const bool taken = std::any_of(changed_.begin(), changed_.end(),
                                       [&e](const auto& c) { return c.first == &e; });
        if (taken || current(e, shape)) continue;
        keep(e, shape);
        changed_.push_back({&e, &shape});
        work += triangles(shape);
    }
    if (work < kTrianglesWorthSharing) {
        for (const auto& [e, shape] : changed_) find(*e, *shape, finder_);
        return;
    }
    // The corners of each shape, then its triangles in slices side by side:
    // a zoom's work is mostly one shape, the land.
    if (placed_.size() < changed_.size()) placed_.resize(changed_.size());
    workers_.run(changed_.size(), [this](std::size_t job, std::size_t) {
        const auto [entry, shape] = changed_[job];
        place(*entry, *shape, placed_[job].corners, placed_[job].groups);
    });
    slices_.clear();
    for (std::size_t i = 0; i < changed_.size(); ++i) addSlices(i);
    if (sliceRuns_.size() < slices_.size()) sliceRuns_.resize(slices_.size());
    workers_.run(slices_.size(), [this](std::size_t job, std::size_t) {
        const Slice& slice = slices_[job];
        const Shape& shape = *changed_[slice.shape].second;
        sliceRuns_[job].start(shape.area);
        const Finder& placed = placed_[slice.shape];
        sliceRuns_[job].mark(placed.corners, shape.indices, placed.groups, slice.share,
                             slice.shares);
    });
    for (std::size_t job = 0; job < slices_.size();) {
        const std::size_t shape = slices_[job].shape;
        TriangleRuns& first = sliceRuns_[job];
        for (++job; job < slices_.size() && slices_[job].shape == shape; ++job)
            first.takeIn(sliceRuns_[job]);
        changed_[shape].first->runs = first.collect();
    }
}

void ShapeRuns::addSlices(std::size_t shape) {
    constexpr std::size_t kLeastTriangles = 2000;
    const std::size_t inView = placed_[shape].groups.size() * TriangleRuns::kGroupTriangles;
    const std::size_t count =
        std::clamp<std::size_t>(inView / kLeastTriangles, 1, workers_.workers());
    for (std::size_t k = 0; k < count; ++k) slices_.push_back({shape, k, count});
}

void ShapeRuns::keep(std::uint64_t key) {
    if (auto it = entries_.find(key); it != entries_.end()) it->second.lastUsed = frame_;
}

void ShapeRuns::endFrame() {
    ++frame_;
    std::erase_if(entries_,
                  [this](const auto& e) { return frame_ - e.second.lastUsed > kKeepUnusedFrames; });
}

}  // namespace flagtable
