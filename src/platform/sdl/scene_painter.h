#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/particle_effect.h"
#include "platform/ui.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace flagtable {

class Runtime;
class TextRenderer;

// Turns the runtime's objects into a draw list each frame (world objects
// through the main camera, then each canvas by sorting order) and draws it.
// The list's signature tells whether the picture would change at all.
class ScenePainter {
  public:
    ScenePainter(SDL_Renderer* renderer, TextRenderer& text);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Builds the draw list; `offset` moves the whole picture (pixels).
    void collect(const Runtime& runtime, ScreenSize screen, Vec2 offset);
    std::uint64_t signature() const { return signature_; }
    std::size_t itemCount() const { return items_.size(); }
    // Draws the collected list; the objects must not have changed since.
    void draw();
    // Sprite textures held now.
    std::size_t texturesHeld() const { return textures_.size(); }
    // Whether the last draw took the world from the held picture.
    bool worldFromCache() const { return worldFromCache_; }
    void setWorldCache(bool on) { worldCacheOn_ = on; }

  private:
    enum class Kind { Quad, Mesh, Text, Particles };
    struct Item {
        Kind kind;
        Affine2D toScreen;  // local units to pixels from the bottom-left
        Vec2 min, max;      // the local rectangle
        Color color;
        const Image* image = nullptr;
        const TextLabel* label = nullptr;
        const ParticleEffect* particles = nullptr;
        bool rich = false;
    };
    // What the walk carries from a parent to its children.
    struct Frame {
        Affine2D toScreen;  // the object's local units to pixels
        Vec2 size;          // its rectangle
        Vec2 pivot;
        float alpha = 1;  // the product of the groups above
        bool world = true;
        bool isCanvas = false;           // the placement of a canvas on the screen
        const Canvas* canvas = nullptr;  // that canvas
    };
    enum class Role { Other, Image, Text, RichText, Particles, Canvas, Group };
    Role role(const Component& component);
    void visit(const GameObject& object, const Frame& parent);
    void add(const Item& item);
    SDL_Texture* texture(const Sprite& sprite);
    void drawQuad(const Item& item);
    void drawMesh(const Item& item);
    void drawText(const Item& item);
    void drawParticles(const Item& item);
    void drawItems(std::size_t from, std::size_t to);
    bool drawWorldFromCache();

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    ScreenSize screen_;
    Affine2D shift_;
    bool worldVisible_ = false;
    Color clear_{0, 0, 0, 1};
    std::vector<Item> items_;
    std::uint64_t signature_ = 0;
    // The world comes first in the list; while it stands still its picture is
    // drawn once into a texture and copied, instead of every shape each frame.
    std::size_t worldItems_ = 0;
    std::uint64_t worldSignature_ = 0;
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
    void releaseUnused();
    std::unordered_map<std::string, TextureEntry> textures_;
    std::uint64_t drawn_ = 0;
    std::vector<std::pair<const std::type_info*, Role>> roles_;
    std::vector<std::pair<const GameObject*, Frame>> canvases_;
};

}  // namespace flagtable
