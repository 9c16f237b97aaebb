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
// fill its runs again rather than finding them again. When many shapes move
// at once (the camera's zoom), a frame's shapes are found side by side on a
// few worker threads before they are drawn.
class ShapeRuns {
  public:
    // A shape `key` (one per drawn shape) under `toScreen` (to pixels from
    // the bottom-left of a target `screenHeight` high), its runs wanted
    // inside `area` (pixels from the top-left, which holds the shape).
    struct Shape {
        std::uint64_t key = 0;
        const Mesh2D* mesh = nullptr;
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
    // Ends a drawn frame: lets go of the runs of shapes not drawn for a while.
    void endFrame();

  private:
    struct Entry {
        std::uint64_t mesh = 0;
        Affine2D toScreen;
        int screenHeight = 0;
        PixelRect area;
        std::vector<SDL_Rect> runs;
        std::uint64_t lastUsed = 0;  // in drawn frames
    };
    // What one thread finds runs with.
    struct Finder {
        std::vector<TriangleRuns::FixedPoint> corners;
        TriangleRuns runs;
    };

    Entry& entry(const Shape& shape);
    static bool current(const Entry& entry, const Shape& shape);
    static void find(Entry& entry, const Shape& shape, Finder& finder);

    std::vector<Finder> finders_{1};  // one a worker
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<std::pair<Entry*, const Shape*>> changed_;
    WorkerPool workers_{3};
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
