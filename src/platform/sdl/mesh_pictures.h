#pragma once

#include <SDL.h>

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/sdl/dirty_region.h"
#include "platform/ui.h"

namespace flagtable {

// Translucent shapes as pictures, for the GPU's renderers: a shape filled
// opaque once into a texture of its bounds, and that texture drawn tinted,
// costs one blend of its pixels. A shape that stands still (a fading
// continent, a glow) keeps its picture; one that moves is filled again. A
// picture is made only where a frame draws the shape again, and only of a
// shape whose triangles do not overlap: the triangles drawn one by one blend
// an overlap twice, which a picture of the shape would not. (The software
// renderer fills such a shape as runs of pixels instead, `shape_runs.h`, on
// the same answer.)
class MeshPictures {
  public:
    explicit MeshPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~MeshPictures();
    MeshPictures(const MeshPictures&) = delete;
    MeshPictures& operator=(const MeshPictures&) = delete;

    // Makes the picture `key` (one per drawn shape) of the shape under
    // `toScreen` (pixels from the bottom-left) over `area` (its pixels on the
    // screen) unless it is made already. It changes the render target: call it
    // between passes.
    void prepare(std::uint64_t key, const Mesh2D& mesh, const Affine2D& toScreen,
                 const PixelRect& area, int screenHeight);
    // Draws the prepared picture tinted; false when there is none.
    bool draw(std::uint64_t key, SDL_Color color);
    // Counts the picture `key` as drawn in this frame, if it is made: its
    // shape is still on the screen, where nothing changed over it.
    void keep(std::uint64_t key);
    // Ends a drawn frame: lets go of pictures not drawn for a while.
    void endFrame();
    // Whether two of the mesh's triangles overlap (remembered by mesh id).
    // A search begun ahead is waited for.
    bool overlapping(const Mesh2D& mesh);
    // Begins the search of a shape that may turn translucent later (a
    // continent drawn opaque now, which a reveal fades in) on a worker, so
    // that the frame that needs the answer has it: a continent's thousands of
    // triangles take milliseconds. One search runs at a time. False when the
    // shape's answer is known or sought already.
    bool searchAhead(const std::shared_ptr<const Mesh2D>& mesh);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // the texture's, at least the area's
        Affine2D toScreen;
        PixelRect area;
        std::vector<SDL_Rect> parts;  // of the area, where the shape lies
        int screenHeight = 0;
        std::uint64_t lastUsed = 0;  // in drawn frames
    };
    bool fill(Entry& entry, const Mesh2D& mesh);

    SDL_Renderer* renderer_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::uint64_t, bool> overlapping_;  // by mesh id
    std::mutex oneSearchAtATime_;  // outlives the searches, which end before it
    std::unordered_map<std::uint64_t, std::future<bool>> searching_;  // by mesh id
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
