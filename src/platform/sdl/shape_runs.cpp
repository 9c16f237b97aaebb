#include "platform/sdl/shape_runs.h"

#include "platform/sdl/draw_list_diff.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr std::uint64_t kKeepUnusedFrames = 120;

}  // namespace

const std::vector<SDL_Rect>& ShapeRuns::of(std::uint64_t key, const Mesh2D& mesh,
                                           const Affine2D& toScreen, int screenHeight,
                                           const PixelRect& area) {
    Entry& entry = entries_[key];
    entry.lastUsed = frame_;
    if (entry.mesh == mesh.id && sameMap(entry.toScreen, toScreen) &&
        entry.screenHeight == screenHeight && entry.area == area)
        return entry.runs;
    entry.mesh = mesh.id;
    entry.toScreen = toScreen;
    entry.screenHeight = screenHeight;
    entry.area = area;
    TriangleRuns::takeCorners(mesh.vertices, toScreen, screenHeight, corners_);
    entry.runs = finder_.cover(corners_, mesh.indices, area);
    return entry.runs;
}

void ShapeRuns::endFrame() {
    ++frame_;
    std::erase_if(entries_,
                  [this](const auto& e) { return frame_ - e.second.lastUsed > kKeepUnusedFrames; });
}

}  // namespace flagtable
