#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/sdl/triangle_runs.h"

namespace flagtable {

struct Mesh2D;

// The runs of pixels of each drawn shape (`triangle_runs.h`), kept while the
// shape stands still: the parts of the screen drawn
// again around a still map (a capital's name fading in, the flag's tiles)
// fill its runs again rather than finding them again.
class ShapeRuns {
  public:
    // The runs inside `area` (pixels from the top-left, which holds the
    // shape) of the shape `key` (one per drawn shape) under `toScreen` (to
    // pixels from the bottom-left of a target `screenHeight` high), found
    // again only when one of them changed; valid until the next call.
    const std::vector<SDL_Rect>& of(std::uint64_t key, const Mesh2D& mesh, const Affine2D& toScreen,
                                    int screenHeight, const PixelRect& area);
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

    std::vector<TriangleRuns::FixedPoint> corners_;
    TriangleRuns finder_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
