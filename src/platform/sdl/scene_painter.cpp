#include "platform/sdl/scene_painter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "platform/glyph_atlas.h"
#include "platform/hasher.h"
#include "platform/resources.h"
#include "platform/sdl/draw_list_diff.h"
#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/sdl_color.h"
#include "platform/sdl/shape_runs.h"
#include "platform/sdl/triangle_cull.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

SDL_Rect sdlRect(const PixelRect& r) {
    return {r.x, r.y, r.w, r.h};
}

bool softwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SDL_Vertex vertex(const Affine2D& m, Vec2 local, int screenHeight, SDL_Color color, Vec2 uv) {
    const Vec2 p = m.apply(local);
    return {{p.x, static_cast<float>(screenHeight) - p.y}, color, {uv.x, uv.y}};
}

bool upright(const Affine2D& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// An upright local rectangle on the screen, from the top-left.
SDL_FRect uprightRect(const Affine2D& m, Vec2 min, Vec2 max, int screenHeight) {
    const Vec2 low = m.apply(min), high = m.apply(max);
    return {low.x, static_cast<float>(screenHeight) - high.y, high.x - low.x, high.y - low.y};
}

// The whole pixels the software renderer draws a rectangle of that size into.
int drawnPixels(float size) {
    return static_cast<int>(size);
}

// A texture (or its `source` part) or a colour over a local rectangle.
void drawRect(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
              const Affine2D& m, Vec2 min, Vec2 max, int screenHeight, SDL_Color color) {
    if (upright(m)) {
        // The renderers' rectangle paths (a blit or a fill in software) are
        // much cheaper than two textured triangles.
        const SDL_FRect rect = uprightRect(m, min, max, screenHeight);
        if (texture) {
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyF(renderer, texture, source, &rect);
        } else {
            // An opaque fill replaces what is under it rather than blending.
            SDL_SetRenderDrawBlendMode(renderer,
                                       color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
}

// The glyph atlas's texture is made this many rows high at first.
constexpr int kAtlasRows = 64;

// The rows of an atlas down to its last one with any coverage.
int rowsInUse(const std::vector<std::uint8_t>& coverage, ScreenSize size) {
    for (int y = size.height; y > 0; --y) {
        const auto row = coverage.begin() + static_cast<std::ptrdiff_t>(y - 1) * size.width;
        if (std::any_of(row, row + size.width, [](std::uint8_t c) { return c != 0; })) return y;
    }
    return 0;
}

// The pixels the software renderer fills for an upright rectangle.
std::array<SDL_Rect, 1> fillRect(const Affine2D& m, const DrawItem& item, int screenHeight) {
    const SDL_FRect r = uprightRect(m, item.min, item.max, screenHeight);
    return {SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y),
                     std::max(static_cast<int>(r.w), 1), std::max(static_cast<int>(r.h), 1)}};
}

// The pixels the software renderer is given to fill with an opaque colour: its
// own start, and the end where the rectangle ends. Its own cut of the size apart
// from the start could leave a row of pixels between two tiles meeting edge to
// edge, showing what is under them (a flag under its tiles).
SDL_Rect opaqueFillRect(const Affine2D& m, const DrawItem& item, int screenHeight) {
    const SDL_FRect r = uprightRect(m, item.min, item.max, screenHeight);
    const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    return {x, y, std::max(static_cast<int>(r.x + r.w) - x, 1),
            std::max(static_cast<int>(r.y + r.h) - y, 1)};
}

// The whole pixels the renderer copies a picture into (it truncates each).
PixelRect copiedPixels(const SDL_FRect& rect) {
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), drawnPixels(rect.w),
            drawnPixels(rect.h)};
}

// The pixels an opaque coloured quad is sure to fill on the software renderer;
// empty for any other item.
PixelRect surelyFilled(const DrawItem& item, const Affine2D& m, int screenHeight) {
    if (item.kind != DrawKind::Quad || item.sprite || sdlColor(item.color).a < 255 || !upright(m))
        return {};
    const SDL_Rect fill = opaqueFillRect(m, item, screenHeight);
    // Only the pixels wholly inside its clip, should the clip cut it.
    const ScreenRect& c = item.clip;
    const auto top = static_cast<int>(std::ceil(static_cast<float>(screenHeight) - (c.y + c.h)));
    const auto bottom = static_cast<int>(std::floor(static_cast<float>(screenHeight) - c.y));
    const auto left = static_cast<int>(std::ceil(c.x));
    const auto right = static_cast<int>(std::floor(c.x + c.w));
    const int x0 = std::max(fill.x, left), x1 = std::min(fill.x + fill.w, right);
    const int y0 = std::max(fill.y, top), y1 = std::min(fill.y + fill.h, bottom);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::uint64_t pictureKey(const DrawItem& item) {
    Hasher h;
    h.add(item.object);
    h.add(item.mesh->id);
    return h.value();
}

}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer)
    : renderer_(renderer),
      software_(softwareRenderer(renderer)),
      sprites_(renderer, software_),
      meshPictures_(renderer) {}

ScenePainter::~ScenePainter() {
    for (SDL_Texture* t : {screen_, world_, atlas_}) {
        if (t) SDL_DestroyTexture(t);
    }
}

SDL_Texture* ScenePainter::makeTarget(ScreenSize screen) const {
    // In the window's own format the picture is copied out without converting.
    const Uint32 formats[] = {SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer_)),
                              SDL_PIXELFORMAT_ARGB8888};
    for (const Uint32 format : formats) {
        if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) continue;
        if (SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET,
                                               screen.width, screen.height)) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            return t;
        }
    }
    return nullptr;
}

bool ScenePainter::prepareTargets(ScreenSize screen) {
    if (targetsMade_ && targetSize_ == screen) return false;
    for (SDL_Texture** t : {&screen_, &world_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    if (SDL_RenderTargetSupported(renderer_)) {
        // The software renderer draws into the window's own pixels, which it
        // keeps between presents: there the picture needs no texture of its own.
        if (!software_) screen_ = makeTarget(screen);
        world_ = makeTarget(screen);
    }
    targetSize_ = screen;
    targetsMade_ = true;
    return true;
}

bool ScenePainter::picturesKept() const {
    return screen_ || (software_ && world_);
}

bool ScenePainter::begin(const DrawList& list, Vec2 offset) {
    list_ = &list;
    atlasChecked_ = false;
    const bool fresh = prepareTargets(list.screen);
    areas_.clear();
    for (const DrawItem& item : list.items) areas_.push_back(pixelsOf(itemArea(item), list.screen));
    // Its own blends are made to the bit as the software renderer makes them.
    hidden_.find(list, software_);
    readHiddenPicturesAhead(Affine2D::translation(offset));
    return fresh;
}

void ScenePainter::prepare(const DrawList& list, Vec2 offset) {
    // New textures hold nothing yet.
    if (begin(list, offset)) forget();
    atlasTexture();
    DirtyRegion everywhere(list.screen);
    everywhere.addAll();
    shift_ = Affine2D::translation(offset);
    prepareItems(0, list.items.size(), everywhere);
    list_ = nullptr;
}

void ScenePainter::draw(const DrawList& list, Vec2 offset) {
    const bool fresh = begin(list, offset);
    DirtyRegion world(list.screen), screen(list.screen);
    findChanges(list, offset, fresh || !picturesKept(), world, screen);
    // A world that changes frame after frame (the camera's zoom, a continent
    // fading) is drawn straight on the screen where it changed: holding it
    // would cost a copy of those pixels a frame, and the renderer's own blends
    // into the picture. So is one that changes wholly (the first picture, a
    // jump of the camera), unless shaken: a shaken world is its picture moved
    // by whole pixels. The first frame it stands still again mends the picture
    // where it went stale.
    const bool wholly = world.all() && offset == Vec2{};
    const bool changing = !world.empty() && (worldChangedBefore_ || wholly);
    worldChangedBefore_ = !world.empty();
    const bool holdWorld = worldCacheOn_ && list.worldItems > 0 && world_ && !changing;
    worldFromCache_ = holdWorld && world.empty();
    if (holdWorld) {
        if (!worldHeldBefore_) mendWorld(world);
        shift_ = {};
        prepareItems(0, list.worldItems, world);
        paintWorld(world);
    } else if (changing && !world.all()) {
        staleWorld_.insert(staleWorld_.end(), world.rects().begin(), world.rects().end());
    } else {
        staleWorldAll_ = true;
    }
    worldHeldBefore_ = holdWorld;
    shift_ = Affine2D::translation(offset);
    prepareItems(holdWorld ? list.worldItems : 0, list.items.size(), screen);
    paintScreen(screen, holdWorld);
    drawnRects_ = screen.rects();
    remember(list, offset);
    // The world's shapes are the large ones, and some of them fade in later:
    // the interface's are checked at once when they turn translucent, and
    // some are made anew in every frame. A search begins in a frame whose
    // world stood still, one a frame: not in one that drew it all.
    if (worldFromCache_) {
        for (const DrawItem& item : std::span(list.items).first(list.worldItems)) {
            if (item.kind == DrawKind::Mesh && meshPictures_.searchAhead(item.mesh)) break;
        }
    }
    sprites_.endFrame();
    meshPictures_.endFrame();
    shapeRuns_.endFrame();
    list_ = nullptr;
}

void ScenePainter::mendWorld(DirtyRegion& world) {
    if (staleWorldAll_) {
        world.addAll();
    } else {
        const int height = targetSize_.height;
        for (const PixelRect& r : staleWorld_)
            world.add({static_cast<float>(r.x), static_cast<float>(height - r.y - r.h),
                       static_cast<float>(r.w), static_cast<float>(r.h)});
    }
    staleWorld_.clear();
    staleWorldAll_ = false;
}

void ScenePainter::findChanges(const DrawList& list, Vec2 offset, bool fresh, DirtyRegion& world,
                               DirtyRegion& screen) const {
    if (fresh || !drawnBefore_ || list.clear != lastClear_) {
        world.addAll();
        screen.addAll();
        return;
    }
    const std::span<const DrawItem> last(lastItems_), now(list.items);
    if (list.worldSignature != lastWorldSignature_ || list.worldItems != lastWorldItems_)
        addChanges(last.first(lastWorldItems_), now.first(list.worldItems), world);
    for (const PixelRect& r : world.rects())
        screen.add({static_cast<float>(r.x), static_cast<float>(list.screen.height - r.y - r.h),
                    static_cast<float>(r.w), static_cast<float>(r.h)});
    // The shake moves everything.
    if (offset != lastOffset_) {
        screen.addAll();
        return;
    }
    addChanges(last.subspan(lastWorldItems_), now.subspan(list.worldItems), screen);
}

void ScenePainter::remember(const DrawList& list, Vec2 offset) {
    lastItems_ = list.items;
    lastWorldItems_ = list.worldItems;
    lastClear_ = list.clear;
    lastOffset_ = offset;
    lastWorldSignature_ = list.worldSignature;
    drawnBefore_ = picturesKept();
}

void ScenePainter::readHiddenPicturesAhead(const Affine2D& shift) {
    const std::vector<DrawItem>& items = list_->items;
    const int height = list_->screen.height;
    hiddenUnread_.assign(items.size(), false);
    // A GPU fills by pixel centres: what it hides is not worked out here.
    if (!software_) return;
    for (std::size_t i = list_->worldItems; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const Affine2D m = shift * item.toScreen;
        if (item.kind != DrawKind::Quad || !item.sprite || areas_[i].area() == 0 ||
            sprites_.known(*item.sprite) || !upright(m))
            continue;
        fills_.clear();
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const PixelRect fill = surelyFilled(items[j], shift * items[j].toScreen, height);
            if (fill.area() > 0) fills_.push_back(fill);
        }
        if (!coveredBy(copiedPixels(uprightRect(m, item.min, item.max, height)), fills_)) continue;
        hiddenUnread_[i] = true;
        sprites_.readAhead(*item.sprite);
    }
}

void ScenePainter::prepareItems(std::size_t from, std::size_t to, const DirtyRegion& region) {
    // Pictures are made before the passes: making one changes the render target.
    const int height = list_->screen.height;
    for (std::size_t i = from; i < to; ++i) {
        const DrawItem& item = list_->items[i];
        if (hiddenUnread_[i]) continue;
        const bool shown = std::any_of(region.rects().begin(), region.rects().end(),
                                       [&](const PixelRect& r) { return overlaps(areas_[i], r); });
        if (!shown && !region.all()) {
            keepPictures(i);
            continue;
        }
        const Affine2D m = shift_ * item.toScreen;
        // The software renderer fills translucent shapes as runs instead.
        if (item.kind == DrawKind::Mesh && item.mesh && sdlColor(item.color).a < 255 &&
            !software_) {
            meshPictures_.prepare(pictureKey(item), *item.mesh, m,
                                  pixelsOf(boundsOnScreen(m, item.min, item.max), list_->screen),
                                  height);
        } else if (item.kind == DrawKind::Quad && item.sprite && upright(m)) {
            const SDL_FRect rect = uprightRect(m, item.min, item.max, height);
            sprites_.prepareScaled(*item.sprite, drawnPixels(rect.w), drawnPixels(rect.h));
        } else if (drawnAsRuns(i)) {
            runsShapes_.push_back(runsShape(i, m));
        }
    }
    shapeRuns_.findAhead(runsShapes_);
    runsShapes_.clear();
}

bool ScenePainter::drawnAsRuns(std::size_t index) {
    const DrawItem& item = list_->items[index];
    if (!software_ || item.kind != DrawKind::Mesh || !item.mesh || item.mesh->vertices.empty() ||
        hidden_.of(index).indices.empty())
        return false;
    return meshColour(index).a == 255 || !meshPictures_.overlapping(*item.mesh);
}

SDL_Color ScenePainter::meshColour(std::size_t index) const {
    const SDL_Color own = sdlColor(list_->items[index].color);
    const std::optional<Color> onto = hidden_.of(index).onto;
    return onto ? blendedOnto(sdlColor(*onto), own) : own;
}

void ScenePainter::keepPictures(std::size_t index) {
    // What an item still on the screen is drawn with stays made, however long
    // nothing changes over it: the next frame that draws it all (a shake)
    // would otherwise make it all again.
    const DrawItem& item = list_->items[index];
    if (item.kind == DrawKind::Quad && item.sprite) sprites_.keep(*item.sprite);
    if (item.kind != DrawKind::Mesh || !item.mesh) return;
    meshPictures_.keep(pictureKey(item));
    if (software_) shapeRuns_.keep(runsKey(index));
}

std::uint64_t ScenePainter::runsKey(std::size_t index) const {
    Hasher key(pictureKey(list_->items[index]));
    key.add(hidden_.of(index).hiddenBy);
    return key.value();
}

ShapeRuns::Shape ScenePainter::runsShape(std::size_t index, const Affine2D& toScreen) const {
    const DrawItem& item = list_->items[index];
    const HiddenParts::Left left = hidden_.of(index);
    return {runsKey(index),
            item.mesh.get(),
            left.indices,
            toScreen,
            list_->screen.height,
            pixelsOf(boundsOnScreen(toScreen, item.min, item.max), list_->screen)};
}

void ScenePainter::fillClear(const PixelRect& rect) {
    const Color& c = list_->clear;
    const SDL_Color clear{colourByte(c.r), colourByte(c.g), colourByte(c.b), 255};
    const SDL_Rect r = sdlRect(rect);
    if (fillStraight({&r, 1}, clear)) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(renderer_, &r);
}

// The clear colour where the world's picture, shifted to `world`, leaves the
// rectangle bare: the software renderer copies it to whole pixels (cut
// towards zero), and the strips beside it are all it does not cover.
void ScenePainter::fillClearAround(const PixelRect& rect, const SDL_FRect& world) {
    if (!software_) {
        fillClear(rect);
        return;
    }
    const int x0 = static_cast<int>(world.x), y0 = static_cast<int>(world.y);
    const int x1 = x0 + static_cast<int>(world.w), y1 = y0 + static_cast<int>(world.h);
    const int right = rect.x + rect.w, bottom = rect.y + rect.h;
    const int top = std::clamp(y0, rect.y, bottom), low = std::clamp(y1, rect.y, bottom);
    const int left = std::clamp(x0, rect.x, right), end = std::clamp(x1, rect.x, right);
    for (const PixelRect& bare : {PixelRect{rect.x, rect.y, rect.w, top - rect.y},
                                  PixelRect{rect.x, low, rect.w, bottom - low},
                                  PixelRect{rect.x, top, left - rect.x, low - top},
                                  PixelRect{end, top, right - end, low - top}}) {
        if (bare.w > 0 && bare.h > 0) fillClear(bare);
    }
}

void ScenePainter::paintWorld(const DirtyRegion& region) {
    SDL_SetRenderTarget(renderer_, world_);
    for (const PixelRect& rect : region.rects()) {
        const SDL_Rect clip = sdlRect(rect);
        SDL_RenderSetClipRect(renderer_, &clip);
        clip_ = rect;
        fillClear(rect);
        drawItems(0, list_->worldItems, rect);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void ScenePainter::paintScreen(const DirtyRegion& region, bool worldHeld) {
    // Without a held picture every frame is drawn in full.
    SDL_SetRenderTarget(renderer_, screen_);
    const Vec2 offset{shift_.tx, shift_.ty};
    const ScreenSize screen = list_->screen;
    for (const PixelRect& rect : region.rects()) {
        const SDL_Rect clip = sdlRect(rect);
        SDL_RenderSetClipRect(renderer_, &clip);
        clip_ = rect;
        if (worldHeld) {
            const SDL_FRect at{offset.x, -offset.y, static_cast<float>(screen.width),
                               static_cast<float>(screen.height)};
            if (offset != Vec2{}) fillClearAround(rect, at);
            SDL_RenderCopyF(renderer_, world_, nullptr, &at);
        } else {
            fillClear(rect);
            drawItems(0, list_->worldItems, rect);
        }
        drawItems(list_->worldItems, list_->items.size(), rect);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!screen_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
}

void ScenePainter::drawItems(std::size_t from, std::size_t to, const PixelRect& rect) {
    const bool moved = shift_.tx != 0 || shift_.ty != 0;
    for (std::size_t i = from; i < to; ++i) {
        if ((moved || overlaps(areas_[i], rect)) && !hiddenUnread_[i]) drawItem(i);
    }
}

void ScenePainter::drawItem(std::size_t index) {
    const DrawItem& item = list_->items[index];
    switch (item.kind) {
        case DrawKind::Quad:
            drawQuad(item);
            break;
        case DrawKind::Mesh:
            drawMesh(index);
            break;
        case DrawKind::Text:
            drawText(item);
            break;
        case DrawKind::Particles:
            drawParticles(item);
            break;
    }
}

void ScenePainter::drawQuad(const DrawItem& item) {
    const Affine2D m = shift_ * item.toScreen;
    const int height = list_->screen.height;
    const SDL_Color color = sdlColor(item.color);
    if (!item.sprite) {
        if (color.a == 255 && software_ && upright(m)) {
            const SDL_Rect fill = opaqueFillRect(m, item, height);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRect(renderer_, &fill);
            return;
        }
        if (color.a == 255 || !upright(m) || !fillStraight(fillRect(m, item, height), color))
            drawRect(renderer_, nullptr, nullptr, m, item.min, item.max, height, color);
        return;
    }
    const SDL_FRect rect = uprightRect(m, item.min, item.max, height);
    const SpriteTextures::Picture* picture =
        sprites_.picture(*item.sprite, drawnPixels(rect.w), drawnPixels(rect.h));
    if (!picture) return;
    SDL_SetTextureBlendMode(picture->texture, picture->opaque && color.a == 255
                                                  ? SDL_BLENDMODE_NONE
                                                  : SDL_BLENDMODE_BLEND);
    if (upright(m) && picture->width == drawnPixels(rect.w) &&
        picture->height == drawnPixels(rect.h)) {
        // At its own size (a copy made at the drawn size): a plain copy.
        const SDL_FRect at{rect.x, rect.y, static_cast<float>(picture->width),
                           static_cast<float>(picture->height)};
        SDL_SetTextureColorMod(picture->texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(picture->texture, color.a);
        SDL_RenderCopyF(renderer_, picture->texture, nullptr, &at);
        return;
    }
    drawRect(renderer_, picture->texture, nullptr, m, item.min, item.max, height, color);
}

void ScenePainter::drawMesh(std::size_t index) {
    const DrawItem& item = list_->items[index];
    const Mesh2D& mesh = *item.mesh;
    const std::span<const std::uint32_t> triangles = hidden_.of(index).indices;
    if (mesh.vertices.empty() || triangles.empty()) return;
    const SDL_Color color = meshColour(index);
    if (color.a < 255 && meshPictures_.draw(pictureKey(item), color)) return;
    const Affine2D toScreen = shift_ * item.toScreen;
    const int height = list_->screen.height;
    // An opaque shape replaces what is under it: the software renderer then
    // fills instead of blending every pixel.
    SDL_SetRenderDrawBlendMode(renderer_,
                               color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (drawnAsRuns(index)) {
        const std::vector<SDL_Rect>& runs = shapeRuns_.of(runsShape(index, toScreen));
        if (fillStraight(runs, color)) return;
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRects(renderer_, runs.data(), static_cast<int>(runs.size()));
        return;
    }
    vertices_.clear();
    for (const Vec2& p : mesh.vertices)
        vertices_.push_back(vertex(toScreen, p, height, color, {0, 0}));
    // Only the triangles that draw a pixel here are worth the renderer's time.
    keepDrawnTriangles(vertices_, triangles, clip_, software_, indices_);
    if (indices_.empty()) return;
    if (color.a < 255 && blendTriangles(color)) return;
    const auto* first = reinterpret_cast<const float*>(&vertices_[0].position);
    const int stride = static_cast<int>(sizeof(SDL_Vertex));
    SDL_RenderGeometryRaw(renderer_, nullptr, first, stride, &vertices_[0].color, stride,
                          &vertices_[0].tex_coord.x, stride, static_cast<int>(vertices_.size()),
                          indices_.data(), static_cast<int>(indices_.size()), sizeof(int));
}

SDL_Surface* ScenePainter::windowPixels() const {
    if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

bool ScenePainter::fillStraight(std::span<const SDL_Rect> rects, SDL_Color color) {
    SDL_Surface* pixels = windowPixels();
    if (!pixels) return false;
    // What the renderer still holds is drawn first: it lies under the fill.
    SDL_RenderFlush(renderer_);
    return color.a == 255 ? opaqueFill(pixels, rects, sdlRect(clip_), color)
                          : blendFill(pixels, rects, sdlRect(clip_), color);
}

bool ScenePainter::blendTriangles(SDL_Color color) {
    SDL_Surface* pixels = windowPixels();
    if (!pixels) return false;
    SDL_RenderFlush(renderer_);
    return triangleBlend_.blend(pixels, vertices_, indices_, clip_, color);
}

SDL_Texture* ScenePainter::atlasTexture() {
    if (list_->atlas && !std::exchange(atlasChecked_, true)) refreshAtlas(*list_->atlas);
    return atlas_;
}

void ScenePainter::refreshAtlas(GlyphAtlas& atlas) {
    const ScreenSize size{atlas.width(), atlas.height()};
    const std::optional<AtlasRect> dirty = atlas.takeDirty();
    const std::vector<std::uint8_t>& coverage = atlas.pixels();
    const bool newAtlas = !atlas_ || atlasOf_ != size;
    int rowsWanted = atlasRows_;
    if (newAtlas)
        rowsWanted = rowsInUse(coverage, size);
    else if (dirty)
        rowsWanted = std::max(rowsWanted, dirty->y + dirty->height);
    if (newAtlas || rowsWanted > atlasRows_) {
        if (!makeAtlas(size, rowsWanted)) return;
        // The software renderer's new texture starts clear: only the rows in
        // use need sending.
        uploadAtlas(coverage, size.width, {0, 0, size.width, software_ ? rowsWanted : atlasRows_});
    } else if (dirty) {
        uploadAtlas(coverage, size.width, *dirty);
    }
}

bool ScenePainter::makeAtlas(ScreenSize size, int rowsWanted) {
    // Rows down to the last glyph's, doubled as they fill: a whole atlas is
    // a megabyte for the software renderer to clear, mostly of rows no glyph
    // uses yet.
    int rows = kAtlasRows;
    while (rows < rowsWanted && rows < size.height) rows *= 2;
    rows = std::min(rows, size.height);
    if (atlas_) SDL_DestroyTexture(atlas_);
    atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                               size.width, rows);
    atlasOf_ = atlas_ ? size : ScreenSize{};
    atlasRows_ = atlas_ ? rows : 0;
    if (atlas_) SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    return atlas_ != nullptr;
}

void ScenePainter::uploadAtlas(const std::vector<std::uint8_t>& coverage, int width,
                               const AtlasRect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    // White glyphs whose alpha is their coverage, tinted when drawn.
    upload_.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y) {
        const std::uint8_t* row = &coverage[static_cast<std::size_t>(r.y + y) * width + r.x];
        std::uint32_t* out = &upload_[static_cast<std::size_t>(y) * r.width];
        for (int x = 0; x < r.width; ++x)
            out[x] = (static_cast<std::uint32_t>(row[x]) << 24) | 0xffffffu;
    }
    const SDL_Rect area{r.x, r.y, r.width, r.height};
    SDL_UpdateTexture(atlas_, &area, upload_.data(), r.width * 4);
    ++atlasUploads_;
}

void ScenePainter::drawText(const DrawItem& item) {
    if (!item.text || !list_->atlas) return;
    const Affine2D toScreen = shift_ * item.toScreen;
    const int height = list_->screen.height;
    SDL_Surface* straight = upright(toScreen) ? glyphsStraightInto() : nullptr;
    bool queued = true;  // glyphs the renderer holds, to be drawn first
    for (const PlacedGlyph& glyph : item.text->glyphs) {
        const SDL_Rect source{glyph.atlas.x, glyph.atlas.y, glyph.atlas.width, glyph.atlas.height};
        Color c = glyph.color;
        c = {c.r * item.color.r, c.g * item.color.g, c.b * item.color.b, c.a * item.color.a};
        if (straight) {
            // Where the renderer would copy the glyph at its own size.
            const SDL_FRect rect = uprightRect(toScreen, glyph.min, glyph.max, height);
            if (static_cast<int>(rect.w) == source.w && static_cast<int>(rect.h) == source.h) {
                if (std::exchange(queued, false)) SDL_RenderFlush(renderer_);
                glyphBlend(straight, list_->atlas->pixels().data(), list_->atlas->width(), source,
                           {static_cast<int>(rect.x), static_cast<int>(rect.y)}, sdlRect(clip_),
                           sdlColor(c));
                continue;
            }
        }
        SDL_Texture* texture = atlasTexture();
        if (!texture) return;
        drawRect(renderer_, texture, &source, toScreen, glyph.min, glyph.max, height, sdlColor(c));
        queued = true;
    }
}

SDL_Surface* ScenePainter::glyphsStraightInto() {
    SDL_Surface* pixels = windowPixels();
    if (!pixels || !list_->atlas) return nullptr;
    return glyphBlits_.passes(pixels->format->format) ? pixels : nullptr;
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
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace flagtable
