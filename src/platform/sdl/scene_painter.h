#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace flagtable {

class GlyphAtlas;

// Draws the runtime's draw list with an SDL renderer. A world that stood still
// since the last drawn frame is drawn once into a held picture and copied.
class ScenePainter {
  public:
    explicit ScenePainter(SDL_Renderer* renderer);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // `offset` moves the whole picture (pixels).
    void draw(const DrawList& list, Vec2 offset);
    // Sprite textures held now.
    std::size_t texturesHeld() const { return textures_.size(); }
    // Whether the last draw took the world from the held picture.
    bool worldFromCache() const { return worldFromCache_; }
    void setWorldCache(bool on) { worldCacheOn_ = on; }
    // Glyph atlas uploads so far.
    std::uint64_t atlasUploads() const { return atlasUploads_; }

  private:
    SDL_Texture* texture(const Sprite& sprite);
    void drawItem(const DrawItem& item);
    void drawQuad(const DrawItem& item);
    void drawMesh(const DrawItem& item);
    void drawText(const DrawItem& item);
    void drawParticles(const DrawItem& item);
    void drawItems(std::size_t from, std::size_t to);
    bool drawWorldFromCache();
    void refreshAtlas(GlyphAtlas& atlas);
    void releaseUnused();

    SDL_Renderer* renderer_;
    const DrawList* list_ = nullptr;
    Affine2D shift_;
    std::uint64_t lastWorldSignature_ = 0;
    std::uint64_t cachedWorldSignature_ = 0;
    SDL_Texture* worldCache_ = nullptr;
    ScreenSize cacheSize_;
    bool worldFromCache_ = false;
    bool worldCacheOn_ = true;
    std::vector<SDL_Vertex> vertices_;  // kept between frames to spare allocations
    std::vector<int> indices_;
    struct TextureEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;  // in drawn frames
    };
    std::unordered_map<std::uint64_t, TextureEntry> textures_;  // by sprite id
    std::uint64_t drawn_ = 0;
    SDL_Texture* atlas_ = nullptr;
    ScreenSize atlasSize_;
    std::uint64_t atlasUploads_ = 0;
    std::vector<std::uint32_t> upload_;  // the changed part of the atlas, as texture pixels
};

}  // namespace flagtable
