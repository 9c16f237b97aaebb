/*
 * Finds the pixel rectangles that cover shapes' triangles on the screen and keeps them by key, so
 * an unchanged shape costs only a comparison. findAhead brings a batch of shapes up to date,
 * sharing large work among threads; `of` returns the kept rectangles, finding them first if the
 * shape has changed. endFrame moves the frame count that ages entries out.
 */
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
    // An unknown key gets a new entry. findAhead holds pointers to entries while adding others, so
    // the container must not move its elements.
    Entry& e = entries_[shape.key];
    e.lastUsed = frame_;
    return e;
}

bool ShapeRuns::current(const Entry& entry, const Shape& shape) {
    return entry.mesh == shape.mesh->id && sameMap(entry.toScreen, shape.toScreen) &&
           entry.screenHeight == shape.screenHeight && entry.area == shape.area;
}

void ShapeRuns::find(Entry& entry, const Shape& shape, TriangleRuns& runs) {
    keep(entry, shape);
    // Comes before cover, because it sizes the extents that cover is given.
    const bool measure = toMeasure(entry, shape);
    entry.runs = runs.cover(placed(shape), entry.extents, measure, shape.area);
}

// Extents are kept when a shape only moves on the screen. The list is compared by address and
// length, not content. True obliges the caller to measure, as the entry is already marked as
// measured.
bool ShapeRuns::toMeasure(Entry& entry, const Shape& shape) {
    // The same triangles of the same mesh: a kept list of them is not measured again.
    if (entry.measuredMesh == shape.mesh->id && entry.measured.data() == shape.indices.data() &&
        entry.measured.size() == shape.indices.size())
        return false;
    entry.extents.resize(TriangleRuns::groupsOf(shape.indices));
    entry.measuredMesh = shape.mesh->id;
    entry.measured = shape.indices;
    return true;
}

TriangleRuns::Placed ShapeRuns::placed(const Shape& shape) {
    return {shape.mesh->vertices, shape.indices, shape.toScreen, shape.screenHeight};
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
        // Noted here because markOnWorkers does not call find.
        keep(e, shape);
        changed_.push_back({&e, &shape});
        work += triangles(shape);
    }
    // Two shapes of 1500 triangles make 3000, so they are found on this thread.
    if (work < kTrianglesWorthSharing) {
        for (const auto& [e, shape] : changed_) find(*e, *shape, finder_);
        return;
    }
    markOnWorkers();
}

// Each worker has its own finder for each shape, so marking needs no lock; the finders are merged
// afterwards.
void ShapeRuns::markOnWorkers() {
    // Small jobs, taken as the workers come: a zoom's work is mostly one
    // shape, the land, and some of its groups are off the screen.
    constexpr std::size_t kJobGroups = 64;
    measuring_.clear();
    jobs_.clear();
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        const auto [entry, shape] = changed_[i];
        measuring_.push_back(toMeasure(*entry, *shape));
        const std::size_t groups = entry->extents.size();
        // 150 groups become jobs 0-64, 64-128 and 128-150, ends excluded, so no two jobs touch the
        // same extents.
        for (std::size_t g = 0; g < groups; g += kJobGroups)
            jobs_.push_back({i, g, std::min(groups, g + kJobGroups)});
    }
    const std::size_t workers = workers_.workers();
    const std::size_t finders = changed_.size() * workers;
    if (marks_.size() < finders) marks_.resize(finders);
    started_.assign(finders, 0);
    workers_.run(jobs_.size(), [this, workers](std::size_t job, std::size_t worker) {
        const Job& j = jobs_[job];
        const auto [entry, shape] = changed_[j.shape];
        const std::size_t mine = j.shape * workers + worker;
        // Started on a worker's first job for the shape, since a reused finder may hold old marks.
        if (!started_[mine]) {
            marks_[mine].start(shape->area);
            started_[mine] = 1;
        }
        marks_[mine].mark(placed(*shape), entry->extents, measuring_[j.shape] != 0, j.first, j.end);
    });
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        TriangleRuns* first = nullptr;
        for (std::size_t w = 0; w < workers; ++w) {
            if (!started_[i * workers + w]) continue;
            TriangleRuns& runs = marks_[i * workers + w];
            if (first) {
                first->takeIn(runs);
            } else {
                first = &runs;
            }
        }
        if (first) {
            changed_[i].first->runs = first->collect();
        } else {
            // A shape without groups had no jobs; its old rectangles must go.
            changed_[i].first->runs.clear();
        }
    }
}

void ShapeRuns::keep(std::uint64_t key) {
    if (auto it = entries_.find(key); it != entries_.end()) it->second.lastUsed = frame_;
}

void ShapeRuns::endFrame() {
    // An entry last used in frame 100 is dropped when the count reaches 221.
    ++frame_;
    std::erase_if(entries_,
                  [this](const auto& e) { return frame_ - e.second.lastUsed > kKeepUnusedFrames; });
}

}  // namespace flagtable
