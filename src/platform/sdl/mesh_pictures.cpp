/*
 * Fills translucent shapes white into textures and draws those tinted, so that a change of colour
 * needs no new picture. `prepare` makes or reuses the entry of a key and has `fill` render it;
 * `draw` then copies its covered parts to the screen. `prepare` and `keep` stamp an entry with the
 * current frame, and `endFrame` drops those whose stamp has grown old. Whether a shape qualifies
 * comes from `overlapping`, which remembers answers and collects those that `searchAhead` began on
 * a worker.
 */
#include "platform/sdl/mesh_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/sdl/draw_list_diff.h"
#include "platform/sdl/mesh_overlap.h"
#include "platform/sdl/triangle_cull.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// The parts of a picture `width` x `height` the triangles `kept` can touch, as
// runs of cells along rows: only they are cleared, filled and blended (a
// glow's band leaves most of its bounds empty).
std::vector<SDL_Rect> coveredParts(std::span<const SDL_Vertex> vertices, std::span<const int> kept,
                                   int width, int height) {
    // The last column and row may be partial: a width of 70 makes 3 columns, and a run reaching
    // the third is cut from 96 to 70 below.
    constexpr int kCell = 32;
    const int columns = (width + kCell - 1) / kCell, rows = (height + kCell - 1) / kCell;
    std::vector<bool> covered(static_cast<std::size_t>(columns) * rows, false);
    const auto cell = [](float v, int count) {
        // Corners off the picture count towards the cells at its border.
        return std::clamp(static_cast<int>(std::floor(v)) / kCell, 0, count - 1);
    };
    for (std::size_t i = 0; i + 2 < kept.size(); i += 3) {
        const SDL_FPoint &a = vertices[kept[i]].position, &b = vertices[kept[i + 1]].position,
                         &c = vertices[kept[i + 2]].position;
        const auto [left, right] = std::minmax({a.x, b.x, c.x});
        const auto [top, bottom] = std::minmax({a.y, b.y, c.y});
        // A pixel of margin each way keeps edge pixels inside the marked cells: a triangle ending
        // at 31.5 also marks the cell that begins at 32.
        for (int y = cell(top - 1, rows); y <= cell(bottom + 1, rows); ++y) {
            for (int x = cell(left - 1, columns); x <= cell(right + 1, columns); ++x)
                covered[static_cast<std::size_t>(y) * columns + x] = true;
        }
    }
    std::vector<SDL_Rect> parts;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns;) {
            if (!covered[static_cast<std::size_t>(y) * columns + x]) {
                ++x;
                continue;
            }
            // Neighbouring cells join into one rectangle. Runs do not overlap, so `draw` blends no
            // pixel twice.
            const int from = x;
            while (x < columns && covered[static_cast<std::size_t>(y) * columns + x]) ++x;
            const int top = y * kCell;
            parts.push_back({from * kCell, top, std::min(x * kCell, width) - from * kCell,
                             std::min(top + kCell, height) - top});
        }
    }
    return parts;
}

}  // namespace

// Must run while the renderer exists, since `SDL_DestroyRenderer` frees the renderer's textures
// itself.
MeshPictures::~MeshPictures() {
    for (auto& [id, entry] : entries_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
}

void MeshPictures::prepare(std::uint64_t key, const Mesh2D& mesh, const Affine2D& toScreen,
                           const PixelRect& area, int screenHeight) {
    // The overlap question comes last because it may wait for a worker or search on the spot.
    if (area.area() <= 0 || mesh.vertices.empty() || mesh.indices.empty() || overlapping(mesh))
        return;
    Entry& entry = entries_[key];
    entry.lastUsed = frame_;
    // The colour is not compared, as the picture holds none: a shape that fades in place returns
    // here each frame.
    if (entry.texture && sameMap(entry.toScreen, toScreen) && entry.area == area &&
        entry.screenHeight == screenHeight)
        return;
    // A texture only grows, in each direction by itself: 100 by 50 followed by a need for 80 by 60
    // gives 100 by 60. A shape changing size a little thus seldom needs a new one.
    if (!entry.texture || entry.width < area.w || entry.height < area.h) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.width = std::max(area.w, entry.width);
        entry.height = std::max(area.h, entry.height);
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, entry.width, entry.height);
        if (!entry.texture) {
            // `entry` refers into the map and is gone after this. Without an entry `draw` returns
            // false.
            entries_.erase(key);
            return;
        }
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    entry.toScreen = toScreen;
    entry.area = area;
    entry.screenHeight = screenHeight;
    // An empty area makes `draw` return false, and the next `prepare` sees a different area and
    // fills again.
    if (!fill(entry, mesh)) entry.area = {};
}

bool MeshPictures::overlapping(const Mesh2D& mesh) {
    if (mesh.trianglesApart) return false;
    if (const auto known = overlapping_.find(mesh.id); known != overlapping_.end())
        return known->second;
    bool answer = false;
    if (auto ahead = searching_.find(mesh.id); ahead != searching_.end()) {
        // Blocks until the worker is done. A future gives its value once, so it is erased and the
        // answer kept in `overlapping_`.
        answer = ahead->second.get();
        searching_.erase(ahead);
    } else {
        answer = trianglesOverlap(mesh);
    }
    overlapping_.emplace(mesh.id, answer);
    return answer;
}

bool MeshPictures::searchAhead(const std::shared_ptr<const Mesh2D>& mesh) {
    if (!mesh || mesh->trianglesApart || overlapping_.contains(mesh->id) ||
        searching_.contains(mesh->id))
        return false;
    // Its triangles are copied and gridded for the search: one at a time
    // holds that memory once.
    searching_.emplace(mesh->id, std::async(std::launch::async, [this, mesh] {
                           const std::lock_guard<std::mutex> one(oneSearchAtATime_);
                           return trianglesOverlap(*mesh);
                       }));
    return true;
}

bool MeshPictures::fill(Entry& entry, const Mesh2D& mesh) {
    vertices_.clear();
    const auto height = static_cast<float>(entry.screenHeight);
    for (const Vec2& p : mesh.vertices) {
        const Vec2 s = entry.toScreen.apply(p);
        // Turns y from upwards to downwards and makes it relative to the area: on a screen 600
        // high, y = 580 in an area starting at row 10 lands on row 10 of the picture.
        vertices_.push_back({{s.x - static_cast<float>(entry.area.x),
                              height - s.y - static_cast<float>(entry.area.y)},
                             {255, 255, 255, 255},
                             {0, 0}});
    }
    keepDrawnTriangles(vertices_, mesh.indices, {0, 0, entry.area.w, entry.area.h}, false,
                       indices_);
    entry.parts = coveredParts(vertices_, indices_, entry.area.w, entry.area.h);
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, entry.texture) != 0) return false;
    // White where the shape is, clear elsewhere; the tint comes when drawn.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 0);
    // With blending off this overwrites what an earlier picture left. Only the covered parts are
    // cleared, which is enough because `draw` reads nothing else.
    SDL_RenderFillRects(renderer_, entry.parts.data(), static_cast<int>(entry.parts.size()));
    // No triangle left to draw counts as success: the picture then has no parts, and `draw`
    // returns true without copying anything.
    const int drawn = indices_.empty()
                          ? 0
                          : SDL_RenderGeometryRaw(
                                renderer_, nullptr, &vertices_[0].position.x, sizeof(SDL_Vertex),
                                &vertices_[0].color, sizeof(SDL_Vertex), &vertices_[0].tex_coord.x,
                                sizeof(SDL_Vertex), static_cast<int>(vertices_.size()),
                                indices_.data(), static_cast<int>(indices_.size()), sizeof(int));
    // The caller's target is put back whether the drawing worked or not; blending is left on and
    // the draw colour at clear white.
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return drawn == 0;
}

bool MeshPictures::draw(std::uint64_t key, SDL_Color color) {
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.area.w <= 0) return false;
    const Entry& entry = found->second;
    // White multiplied by the tint gives the tint, and the alpha factor leaves the clear pixels
    // clear. Drawing does not renew `lastUsed`.
    SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry.texture, color.a);
    for (const SDL_Rect& part : entry.parts) {
        const SDL_Rect onScreen{entry.area.x + part.x, entry.area.y + part.y, part.w, part.h};
        SDL_RenderCopy(renderer_, entry.texture, &part, &onScreen);
    }
    return true;
}

void MeshPictures::keep(std::uint64_t key) {
    if (auto it = entries_.find(key); it != entries_.end()) it->second.lastUsed = frame_;
}

void MeshPictures::endFrame() {
    constexpr std::uint64_t kKeepUnusedFrames = 120;
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A picture last used in frame 10 goes when the count reaches 131. `lastUsed` is never
        // ahead of `frame_`, so the unsigned difference cannot wrap.
        if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace flagtable
