#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/sdl/triangle_runs.h"
#include "platform/sdl/worker_pool.h"

namespace flagtable {

struct Mesh2D;

// The runs of pixels of each drawn shape (`triangle_runs.h`), kept while the
// shape stands still: the parts of the screen drawn
// again around a still map (a capital's name fading in, the flag's tiles)
// fill its runs again rather than finding them again. When much moves at
// once (the camera's zoom), a frame's shapes are found before they are drawn,
// their triangles shared out among a few worker threads.
class ShapeRuns {
  public:
    // A shape `key` (one per drawn shape) under `toScreen` (to pixels from
    // the bottom-left of a target `screenHeight` high), its runs wanted
    // inside `area` (pixels from the top-left, which holds the shape).
    // Of the mesh, the triangles `indices` (all of its own, or fewer).
    struct Shape {
        std::uint64_t key = 0;
        const Mesh2D* mesh = nullptr;
        std::span<const std::uint32_t> indices;
        Affine2D toScreen;
        int screenHeight = 0;
        PixelRect area;
    };

    // The shape's runs, found again only when something of it changed;
    // valid until the next call.
    const std::vector<SDL_Rect>& of(const Shape& shape);
    // Finds ahead the runs of a frame's shapes that changed, on the workers
    // when there are enough of them to share; `of` then finds them kept.
    void findAhead(std::span<const Shape> shapes);
    // Counts the shape `key` as drawn in this frame, if its runs are held: it
    // is still on the screen, where nothing changed over it.
    void keep(std::uint64_t key);
    // Ends a drawn frame: lets go of the runs of shapes not drawn for a while.
    void endFrame();
    std::size_t held() const { return entries_.size(); }

  private:
    struct Entry {
        std::uint64_t mesh = 0;
        Affine2D toScreen;
        int screenHeight = 0;
        PixelRect area;
        std::vector<SDL_Rect> runs;
        std::uint64_t lastUsed = 0;  // in drawn frames
        // Where its groups of triangles lie, wherever it is drawn: measured
        // once for the triangles `measured` of the mesh `measuredMesh`.
        std::vector<TriangleRuns::GroupExtent> extents;
        std::uint64_t measuredMesh = 0;
        std::span<const std::uint32_t> measured;
    };
    // Groups [first, end) of a changed shape, which one worker marks.
    struct Job {
        std::size_t shape;  // in changed_
        std::size_t first, end;
    };

    Entry& entry(const Shape& shape);
    static bool current(const Entry& entry, const Shape& shape);
    static void find(Entry& entry, const Shape& shape, TriangleRuns& runs);
    // Notes what the entry's runs are of.
    static void keep(Entry& entry, const Shape& shape);
    // Whether the entry's extents are still to be measured for the shape's
    // triangles; they are made ready for it.
    static bool toMeasure(Entry& entry, const Shape& shape);
    static TriangleRuns::Placed placed(const Shape& shape);
    void markOnWorkers();

    TriangleRuns finder_;  // the main thread's
    std::unordered_map<std::uint64_t, Entry> entries_;
    // A frame's shapes found ahead, whether each is measured as it is
    // marked, and their groups in jobs.
    std::vector<std::pair<Entry*, const Shape*>> changed_;
    std::vector<char> measuring_;
    std::vector<Job> jobs_;
    // Each worker marks what it takes of a shape into a finder of its own: a
    // finder a shape and worker, and whether it is started.
    std::vector<TriangleRuns> marks_;
    std::vector<char> started_;
    WorkerPool workers_{3};
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
