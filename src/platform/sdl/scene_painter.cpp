#include "platform/sdl/scene_painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/glyph_atlas.h"
#include "platform/resources.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color sdlColor(const Color& c) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer) : renderer_(renderer) {}

ScenePainter::~ScenePainter() {
    if (worldCache_) SDL_DestroyTexture(worldCache_);
    if (atlas_) SDL_DestroyTexture(atlas_);
    for (auto& [id, entry] : textures_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
}

SDL_Texture* ScenePainter::texture(const Sprite& sprite) {
    if (auto it = textures_.find(sprite.id); it != textures_.end()) {
        it->second.lastUsed = drawn_;
        return it->second.texture;
    }
    SDL_Texture* t = IMG_LoadTexture(renderer_, sprite.file.c_str());
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[sprite.id] = {t, drawn_};  // a failed load is not tried again
    return t;
}

void ScenePainter::releaseUnused() {
    // A long game shows one flag after another: pictures no frame has drawn
    // for a while are let go, and loaded again if they come back.
    constexpr std::uint64_t kKeepUnusedFrames = 600;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture && drawn_ - it->second.lastUsed > kKeepUnusedFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScenePainter::draw(const DrawList& list, Vec2 offset) {
    list_ = &list;
    shift_ = Affine2D::translation(offset);
    if (list.atlas) refreshAtlas(*list.atlas);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(list.clear.r), byte(list.clear.g), byte(list.clear.b),
                           255);
    worldFromCache_ = drawWorldFromCache();
    if (!worldFromCache_) {
        SDL_RenderClear(renderer_);
        drawItems(0, list.worldItems);
    }
    drawItems(list.worldItems, list.items.size());
    lastWorldSignature_ = list.worldSignature;
    ++drawn_;
    releaseUnused();
    list_ = nullptr;
}

bool ScenePainter::drawWorldFromCache() {
    // Only a world that stood still since the last drawn frame is worth the
    // extra copy; a moving camera draws its shapes straight to the screen.
    const DrawList& list = *list_;
    const ScreenSize screen = list.screen;
    // The shake moves the world: a shaken frame draws its shapes afresh.
    const bool moved = shift_.tx != 0 || shift_.ty != 0;
    if ((list.worldItems == 0 || !worldCacheOn_) && worldCache_) {
        SDL_DestroyTexture(worldCache_);
        worldCache_ = nullptr;
    }
    if (!worldCacheOn_ || moved) return false;
    const bool still = list.worldItems > 0 && list.worldSignature == lastWorldSignature_;
    const bool cached = worldCache_ && cachedWorldSignature_ == list.worldSignature &&
                        cacheSize_.width == screen.width && cacheSize_.height == screen.height;
    if (!cached && !still) return false;
    if (!cached) {
        if (!worldCache_ || cacheSize_.width != screen.width ||
            cacheSize_.height != screen.height) {
            if (worldCache_) SDL_DestroyTexture(worldCache_);
            worldCache_ = nullptr;
            if (SDL_RenderTargetSupported(renderer_))
                worldCache_ =
                    SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      screen.width, screen.height);
            if (!worldCache_) return false;
            cacheSize_ = screen;
            SDL_SetTextureBlendMode(worldCache_, SDL_BLENDMODE_NONE);
        }
        if (SDL_SetRenderTarget(renderer_, worldCache_) != 0) return false;
        SDL_RenderClear(renderer_);
        drawItems(0, list.worldItems);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        cachedWorldSignature_ = list.worldSignature;
    }
    SDL_RenderCopy(renderer_, worldCache_, nullptr, nullptr);
    return true;
}

void ScenePainter::drawItems(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) drawItem(list_->items[i]);
}

void ScenePainter::drawItem(const DrawItem& item) {
    switch (item.kind) {
        case DrawKind::Quad:
            drawQuad(item);
            break;
        case DrawKind::Mesh:
            drawMesh(item);
            break;
        case DrawKind::Text:
            drawText(item);
            break;
        case DrawKind::Particles:
            drawParticles(item);
            break;
    }
}

namespace {

SDL_Vertex vertex(const Affine2D& m, Vec2 local, int screenHeight, SDL_Color color, Vec2 uv) {
    const Vec2 p = m.apply(local);
    return {{p.x, static_cast<float>(screenHeight) - p.y}, color, {uv.x, uv.y}};
}

// A texture (or its `source` part) or a colour over a local rectangle.
void drawRect(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
              const Affine2D& m, Vec2 min, Vec2 max, int screenHeight, SDL_Color color) {
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Upright: the renderers' rectangle paths (a scaled blit or a fill in
        // software) are much cheaper than two textured triangles.
        const Vec2 low = m.apply(min), high = m.apply(max);
        const SDL_FRect rect{low.x, static_cast<float>(screenHeight) - high.y, high.x - low.x,
                             high.y - low.y};
        if (texture) {
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyF(renderer, texture, source, &rect);
        } else {
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer, &rect);
        }
        return;
    }
    // Texture coordinates of the source part.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    int w = 0, h = 0;
    if (texture && source && SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0 && w > 0 &&
        h > 0) {
        u0 = static_cast<float>(source->x) / w;
        v0 = static_cast<float>(source->y) / h;
        u1 = static_cast<float>(source->x + source->w) / w;
        v1 = static_cast<float>(source->y + source->h) / h;
    }
    const SDL_Vertex v[4] = {vertex(m, {min.x, max.y}, screenHeight, color, {u0, v0}),
                             vertex(m, {max.x, max.y}, screenHeight, color, {u1, v0}),
                             vertex(m, {max.x, min.y}, screenHeight, color, {u1, v1}),
                             vertex(m, {min.x, min.y}, screenHeight, color, {u0, v1})};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
}

}  // namespace

void ScenePainter::drawQuad(const DrawItem& item) {
    SDL_Texture* t = nullptr;
    if (item.sprite) {
        t = texture(*item.sprite);
        if (!t) return;
    }
    drawRect(renderer_, t, nullptr, shift_ * item.toScreen, item.min, item.max,
             list_->screen.height, sdlColor(item.color));
}

void ScenePainter::drawMesh(const DrawItem& item) {
    const Mesh2D& mesh = *item.mesh;
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    const SDL_Color color = sdlColor(item.color);
    const Affine2D toScreen = shift_ * item.toScreen;
    vertices_.clear();
    for (const Vec2& p : mesh.vertices)
        vertices_.push_back(vertex(toScreen, p, list_->screen.height, color, {0, 0}));
    // SDL checks every index against the vertex count.
    const auto* first = reinterpret_cast<const float*>(&vertices_[0].position);
    const int stride = static_cast<int>(sizeof(SDL_Vertex));
    // An opaque shape replaces what is under it: the software renderer then
    // fills instead of blending every pixel.
    if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometryRaw(renderer_, nullptr, first, stride, &vertices_[0].color, stride,
                          &vertices_[0].tex_coord.x, stride, static_cast<int>(vertices_.size()),
                          mesh.indices.data(), static_cast<int>(mesh.indices.size()),
                          sizeof(std::uint32_t));
    if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void ScenePainter::refreshAtlas(GlyphAtlas& atlas) {
    const ScreenSize size{atlas.width(), atlas.height()};
    const bool fresh = !atlas_ || atlasSize_.width != size.width || atlasSize_.height != size.height;
    if (fresh) {
        if (atlas_) SDL_DestroyTexture(atlas_);
        atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   size.width, size.height);
        if (!atlas_) return;
        atlasSize_ = size;
        SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    }
    const std::optional<AtlasRect> dirty = atlas.takeDirty();
    if (!dirty && !fresh) return;
    const AtlasRect r = fresh ? AtlasRect{0, 0, size.width, size.height} : *dirty;
    // White glyphs whose alpha is their coverage, tinted when drawn.
    const std::vector<std::uint8_t>& coverage = atlas.pixels();
    upload_.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y) {
        const std::uint8_t* row = &coverage[static_cast<std::size_t>(r.y + y) * size.width + r.x];
        std::uint32_t* out = &upload_[static_cast<std::size_t>(y) * r.width];
        for (int x = 0; x < r.width; ++x)
            out[x] = (static_cast<std::uint32_t>(row[x]) << 24) | 0xffffffu;
    }
    const SDL_Rect area{r.x, r.y, r.width, r.height};
    SDL_UpdateTexture(atlas_, &area, upload_.data(), r.width * 4);
    ++atlasUploads_;
}

void ScenePainter::drawText(const DrawItem& item) {
    if (!atlas_ || !item.text) return;
    const Affine2D toScreen = shift_ * item.toScreen;
    for (const PlacedGlyph& glyph : item.text->glyphs) {
        const SDL_Rect source{glyph.atlas.x, glyph.atlas.y, glyph.atlas.width, glyph.atlas.height};
        Color c = glyph.color;
        c = {c.r * item.color.r, c.g * item.color.g, c.b * item.color.b, c.a * item.color.a};
        drawRect(renderer_, atlas_, &source, toScreen, glyph.min, glyph.max, list_->screen.height,
                 sdlColor(c));
    }
}

void ScenePainter::drawParticles(const DrawItem& item) {
    const Affine2D toScreen = shift_ * item.toScreen;
    const int height = list_->screen.height;
    vertices_.clear();
    indices_.clear();
    forEachParticle(item.particles, [&](Vec2 at, float half, Color c) {
        c.a *= item.color.a;
        const SDL_Color color = sdlColor(c);
        const int first = static_cast<int>(vertices_.size());
        for (const Vec2 corner :
             {Vec2{-half, half}, Vec2{half, half}, Vec2{half, -half}, Vec2{-half, -half}})
            vertices_.push_back(vertex(toScreen, at + corner, height, color, {0, 0}));
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + k);
    });
    if (vertices_.empty()) return;
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace flagtable
