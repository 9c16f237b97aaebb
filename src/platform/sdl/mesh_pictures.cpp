#include "platform/sdl/mesh_pictures.h"

#include <algorithm>

#include "platform/sdl/mesh_overlap.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

bool sameMap(const Affine2D& m, const Affine2D& n) {
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
}

}  // namespace

MeshPictures::~MeshPictures() {
    for (auto& [id, entry] : entries_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
}

void MeshPictures::prepare(std::uint64_t key, const Mesh2D& mesh, const Affine2D& toScreen,
                           const PixelRect& area, int screenHeight) {
    if (area.area() <= 0 || mesh.vertices.empty() || mesh.indices.empty() || overlapping(mesh))
        return;
    Entry& entry = entries_[key];
    entry.lastUsed = frame_;
    if (entry.texture && sameMap(entry.toScreen, toScreen) && entry.area == area &&
        entry.screenHeight == screenHeight)
        return;
    if (!entry.texture || entry.width < area.w || entry.height < area.h) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.width = std::max(area.w, entry.width);
        entry.height = std::max(area.h, entry.height);
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, entry.width, entry.height);
        if (!entry.texture) {
            entries_.erase(key);
            return;
        }
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    entry.toScreen = toScreen;
    entry.area = area;
    entry.screenHeight = screenHeight;
    if (!fill(entry, mesh)) entry.area = {};
}

bool MeshPictures::overlapping(const Mesh2D& mesh) {
    const auto [it, added] = overlapping_.try_emplace(mesh.id);
    if (added) it->second = trianglesOverlap(mesh);
    return it->second;
}

bool MeshPictures::fill(Entry& entry, const Mesh2D& mesh) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, entry.texture) != 0) return false;
    // White where the shape is, clear elsewhere; the tint comes when drawn.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 0);
    const SDL_Rect whole{0, 0, entry.area.w, entry.area.h};
    SDL_RenderFillRect(renderer_, &whole);
    vertices_.clear();
    const auto height = static_cast<float>(entry.screenHeight);
    for (const Vec2& p : mesh.vertices) {
        const Vec2 s = entry.toScreen.apply(p);
        vertices_.push_back({{s.x - static_cast<float>(entry.area.x),
                              height - s.y - static_cast<float>(entry.area.y)},
                             {255, 255, 255, 255},
                             {0, 0}});
    }
    const int drawn = SDL_RenderGeometryRaw(
        renderer_, nullptr, &vertices_[0].position.x, sizeof(SDL_Vertex), &vertices_[0].color,
        sizeof(SDL_Vertex), &vertices_[0].tex_coord.x, sizeof(SDL_Vertex),
        static_cast<int>(vertices_.size()), mesh.indices.data(),
        static_cast<int>(mesh.indices.size()), sizeof(std::uint32_t));
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return drawn == 0;
}

bool MeshPictures::draw(std::uint64_t key, SDL_Color color) {
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.area.w <= 0) return false;
    const Entry& entry = found->second;
    const SDL_Rect source{0, 0, entry.area.w, entry.area.h};
    const SDL_Rect onScreen{entry.area.x, entry.area.y, entry.area.w, entry.area.h};
    SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry.texture, color.a);
    return SDL_RenderCopy(renderer_, entry.texture, &source, &onScreen) == 0;
}

void MeshPictures::endFrame() {
    constexpr std::uint64_t kKeepUnusedFrames = 120;
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace flagtable
