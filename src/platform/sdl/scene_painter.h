#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_list.h"
#include "platform/sdl/dirty_region.h"
#include "platform/sdl/hidden_parts.h"
#include "platform/sdl/mesh_pictures.h"
#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/shape_runs.h"
#include "platform/sdl/sprite_textures.h"
#include "platform/sdl/triangle_blend.h"

struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace flagtable {

class GlyphAtlas;
struct AtlasRect;

// Draws the runtime's draw list with an SDL renderer, through the renderer
// alone (the software one, or a GPU's). The picture is held in a texture of
// the screen's size and only what changed since the last drawn list is drawn
// again into it: each frame's list is compared with the last one
// (`draw_list_diff.h`) and the changed rectangles are cleared and drawn again,
// clipped to them, then the whole picture is copied out (the software
// renderer's window keeps its pixels: it is drawn into straight). The world is held in
// a texture of its own, changed only where its items changed, so that the
// interface over a still world copies it rather than drawing its shapes.
// Pictures come from `sprite_textures.h`. The software renderer fills shapes
// as runs of pixels (`shape_runs.h`), translucent ones whose triangles do not
// overlap blended as one; a GPU's renderer takes translucent shapes from
// `mesh_pictures.h` and of the others only the triangles that draw a pixel in
// the rectangle (`triangle_cull.h`).
class ScenePainter {
  public:
    explicit ScenePainter(SDL_Renderer* renderer);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // `offset` moves the whole picture (pixels).
    void draw(const DrawList& list, Vec2 offset);
    // Makes ready, in a frame that shows nothing new, what a draw of `list`
    // draws everything with: its glyphs, its pictures at their sizes and its
    // shapes' runs. The first picture after a movie takes two frames so.
    void prepare(const DrawList& list, Vec2 offset);
    // The next draw draws everything: something else drew over the picture.
    void forget() { drawnBefore_ = false; }
    // Makes the picture's textures for a screen of that size now, in a frame
    // that draws nothing (a movie's), rather than in the first that draws: a
    // screen's texture is megabytes to clear.
    void makeTargetsFor(ScreenSize screen) { prepareTargets(screen); }
    // The rectangles of the screen the last draw changed (pixels from the top-left).
    const std::vector<PixelRect>& drawnRects() const { return drawnRects_; }
    // Sprite textures held now.
    std::size_t texturesHeld() const { return sprites_.held(); }
    // Shapes whose runs of pixels are held now.
    std::size_t shapesHeld() const { return shapeRuns_.held(); }
    // Whether the last draw's world stood still since the draw before and was
    // copied from its held picture.
    bool worldFromCache() const { return worldFromCache_; }
    void setWorldCache(bool on) { worldCacheOn_ = on; }
    // Glyph atlas uploads so far.
    std::uint64_t atlasUploads() const { return atlasUploads_; }

  private:
    bool prepareTargets(ScreenSize screen);
    // What a frame's drawing or its preparing begins with; whether the
    // picture's textures are new.
    bool begin(const DrawList& list, Vec2 offset);
    // Whether the last picture is still there to draw the changes over.
    bool picturesKept() const;
    SDL_Texture* makeTarget(ScreenSize screen) const;
    void findChanges(const DrawList& list, Vec2 offset, bool fresh, DirtyRegion& world,
                     DirtyRegion& screen) const;
    void prepareItems(std::size_t from, std::size_t to, const DirtyRegion& region);
    // Pictures not read yet that opaque fills drawn after them hide wholly (a
    // flag under its tiles) are read ahead instead and left out of the frame.
    void readHiddenPicturesAhead(const Affine2D& shift);
    void paintWorld(const DirtyRegion& region);
    void paintScreen(const DirtyRegion& region, bool worldHeld);
    void drawItems(std::size_t from, std::size_t to, const PixelRect& rect);
    void fillClear(const PixelRect& rect);
    void fillClearAround(const PixelRect& rect, const SDL_FRect& world);
    // Items by their place in the list.
    void drawItem(std::size_t index);
    void drawQuad(const DrawItem& item);
    void drawMesh(std::size_t index);
    // Whether the software renderer fills the item's shape as runs of pixels.
    bool drawnAsRuns(std::size_t index);
    // A mesh item's colour as drawn: blended onto the shape it hides a part of.
    SDL_Color meshColour(std::size_t index) const;
    ShapeRuns::Shape runsShape(std::size_t index, const Affine2D& toScreen) const;
    std::uint64_t runsKey(std::size_t index) const;
    // Counts what an item not drawn again in this frame is drawn with as used.
    void keepPictures(std::size_t index);
    void drawText(const DrawItem& item);
    // The window's own pixels when the frame is drawn straight into them.
    SDL_Surface* windowPixels() const;
    // Fills rectangles of the window's pixels with a colour, blended when it
    // is translucent, as the renderer would, at many pixels a step; false
    // where the renderer must.
    bool fillStraight(std::span<const SDL_Rect> rects, SDL_Color color);
    // The same for the triangles in `vertices_` and `indices_`, one over another.
    bool blendTriangles(SDL_Color color);
    // The window's pixels when glyphs at their own size can be blended
    // straight into them, as the renderer would blend them (`glyphBlend`).
    SDL_Surface* glyphsStraightInto();
    void drawParticles(const DrawItem& item);
    // The atlas's texture, brought up to date at the first glyph of a frame
    // drawn from it: a frame whose glyphs all go straight into the window's
    // pixels leaves it as it was, and a new text's rows cost nothing there.
    SDL_Texture* atlasTexture();
    void refreshAtlas(GlyphAtlas& atlas);
    bool makeAtlas(ScreenSize size, int rowsWanted);
    void uploadAtlas(const std::vector<std::uint8_t>& coverage, int width, const AtlasRect& r);
    void remember(const DrawList& list, Vec2 offset);
    // Adds to the world's region where its held picture went stale.
    void mendWorld(DirtyRegion& world);

    SDL_Renderer* renderer_;
    bool software_;
    const DrawList* list_ = nullptr;
    Affine2D shift_;
    PixelRect clip_;                  // the rectangle being drawn
    std::vector<PixelRect> areas_;    // each item's pixels this frame, unshifted
    std::vector<bool> hiddenUnread_;  // by item: a picture read ahead, hidden this frame
    std::vector<PixelRect> fills_;    // kept between frames to spare allocations
    std::vector<PixelRect> drawnRects_;
    SDL_Texture* screen_ = nullptr;
    SDL_Texture* world_ = nullptr;
    ScreenSize targetSize_;
    bool targetsMade_ = false;
    bool worldFromCache_ = false;
    bool worldCacheOn_ = true;
    bool worldHeldBefore_ = false;     // the held world is the last list's
    bool worldChangedBefore_ = false;  // the last list's world changed somewhere
    // Where the held world is not the last list's, when it is not held.
    std::vector<PixelRect> staleWorld_;
    bool staleWorldAll_ = true;
    // The last drawn list, to compare the next with.
    bool drawnBefore_ = false;
    std::vector<DrawItem> lastItems_;
    std::size_t lastWorldItems_ = 0;
    Color lastClear_;
    Vec2 lastOffset_;
    std::uint64_t lastWorldSignature_ = 0;
    SpriteTextures sprites_;
    MeshPictures meshPictures_;
    std::vector<SDL_Vertex> vertices_;  // kept between frames to spare allocations
    std::vector<int> indices_;
    ShapeRuns shapeRuns_;
    HiddenParts hidden_;
    TriangleBlend triangleBlend_;
    BlitCheck glyphBlits_{blitsAsGlyphBlend};
    std::vector<ShapeRuns::Shape> runsShapes_;  // this pass's, found ahead
    SDL_Texture* atlas_ = nullptr;
    bool atlasChecked_ = false;  // in this frame
    ScreenSize atlasOf_;         // the size of the atlas the texture holds rows of
    int atlasRows_ = 0;          // the texture's
    std::uint64_t atlasUploads_ = 0;
    std::vector<std::uint32_t> upload_;  // the changed part of the atlas, as texture pixels
};

}  // namespace flagtable
