/*
 * Turns PNG files into SDL textures and holds them by sprite id until they have gone undrawn too
 * long. The work has two halves: `read` decodes a file without touching the renderer, so it can
 * run on a worker, and `made` uploads the pixels on the caller's thread. `entry` does both at once
 * for a new sprite, or waits for a read that `readAhead` began. `frame_`, advanced by `endFrame`,
 * dates each use and settles both when a finished read becomes a texture and when an entry is
 * dropped.
 */
#include "platform/sdl/sprite_textures.h"

#include <SDL.h>

#include "platform/resources.h"
#include "platform/sdl/png_file.h"

namespace flagtable {
namespace {

// Counted in `endFrame` calls: an entry last used at frame 10 is dropped when `frame_` reaches
// 611.
constexpr std::uint64_t kKeepUnusedFrames = 600;

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, bool scaleOnce)
    : renderer_(renderer), scaleOnce_(scaleOnce) {}

// The renderer must still exist here, since SDL_DestroyRenderer frees the textures made from it.
SpriteTextures::~SpriteTextures() {
    for (auto& [id, e] : entries_) {
        release(e.picture);
        release(e.scaled);
    }
}

void SpriteTextures::release(Picture& picture) {
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    picture = {};
}

SpriteTextures::Entry* SpriteTextures::entry(const Sprite& sprite) {
    auto [it, added] = entries_.try_emplace(sprite.id);
    Entry& e = it->second;
    // A failed read still leaves an entry, only without a texture; later calls find it and do not
    // open the file again.
    if (added) e.picture = made(read(sprite.file));
    // Blocks until the worker is done. Taking the result leaves the future invalid, so this
    // happens once for an entry.
    if (e.reading.valid()) finishReading(e);
    e.lastUsed = frame_;
    return e.picture.texture ? &e : nullptr;
}

void SpriteTextures::readAhead(const Sprite& sprite) {
    auto [it, added] = entries_.try_emplace(sprite.id);
    if (added) {
        // std::async keeps its own copy of the file name, so the worker does not depend on
        // `sprite` staying alive.
        it->second.reading = std::async(std::launch::async, read, sprite.file);
        it->second.readFrom = frame_;
    }
    it->second.lastUsed = frame_;
}

bool SpriteTextures::known(const Sprite& sprite) const {
    return entries_.contains(sprite.id);
}

void SpriteTextures::keep(const Sprite& sprite) {
    if (auto it = entries_.find(sprite.id); it != entries_.end()) it->second.lastUsed = frame_;
}

void SpriteTextures::finishReading(Entry& entry) const {
    entry.picture = made(entry.reading.get());
}

const SpriteTextures::Picture* SpriteTextures::picture(const Sprite& sprite, int width,
                                                       int height) {
    Entry* e = entry(sprite);
    if (!e) return nullptr;
    if (e->scaled.texture && e->scaled.width == width && e->scaled.height == height)
        return &e->scaled;
    return &e->picture;
}

void SpriteTextures::prepareScaled(const Sprite& sprite, int width, int height) {
    Entry* e = entry(sprite);
    if (!e || !scaleOnce_ || width <= 0 || height <= 0) return;
    if (e->picture.width == width && e->picture.height == height) return;
    if (e->scaled.texture && e->scaled.width == width && e->scaled.height == height) return;
    // Asked for 64x64, then 65x65, then 65x65 again, only the third call makes a copy. Until then
    // an older copy stays, and `picture` hands it out only for its own exact size.
    const bool steady = e->askedWidth == width && e->askedHeight == height;
    e->askedWidth = width;
    e->askedHeight = height;
    if (!steady) return;
    release(e->scaled);
    e->scaled = scale(e->picture, width, height);
}

SpriteTextures::Read SpriteTextures::read(const std::string& file) {
    Read read{file, std::nullopt, {}};
    read.png = readPng(file, read.error);
    return read;
}

SpriteTextures::Picture SpriteTextures::made(const Read& read) const {
    const std::optional<PngPixels>& png = read.png;
    if (!png) {
        SDL_Log("flagtable: cannot read the picture %s: %s", read.file.c_str(), read.error.c_str());
        return {};
    }
    // Straight into the texture's own pixels, in the renderer's format.
    Picture picture{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, png->width, png->height),
                    png->width, png->height, false};
    void* pixels = nullptr;
    int pitch = 0;
    if (!picture.texture || SDL_LockTexture(picture.texture, nullptr, &pixels, &pitch) != 0) {
        release(picture);
        return {};
    }
    picture.opaque = copyAsArgb(*png, pixels, pitch);
    SDL_UnlockTexture(picture.texture);
    SDL_SetTextureBlendMode(picture.texture,
                            picture.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return picture;
}

SpriteTextures::Picture SpriteTextures::scale(const Picture& from, int width, int height) const {
    Picture to{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 width, height),
               width, height, from.opaque};
    if (!to.texture) return {};
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(from.texture, &mode);
    // The picture's own pixels, alpha and all, resampled as a scaled draw would.
    SDL_SetTextureBlendMode(from.texture, SDL_BLENDMODE_NONE);
    // A tint or fade left on the texture by an earlier draw would otherwise be baked into the
    // copy.
    SDL_SetTextureColorMod(from.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(from.texture, 255);
    const bool drawn = SDL_SetRenderTarget(renderer_, to.texture) == 0 &&
                       SDL_RenderCopy(renderer_, from.texture, nullptr, nullptr) == 0;
    // Put back even when the copy failed, so that later drawing goes where the caller had aimed
    // it.
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(from.texture, mode);
    SDL_SetTextureBlendMode(to.texture, mode);
    if (!drawn) release(to);
    return to;
}

void SpriteTextures::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A read begun in frame 5 is passed over when `frame_` becomes 6 and taken at 7 at the
        // earliest. The zero wait only asks, so an unfinished read does not hold up the frame.
        Entry& e = it->second;
        if (e.reading.valid() && frame_ > e.readFrom + 1 &&
            e.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            finishReading(e);
        // Entries without a texture stay: a read still under way, or a failed one that must not be
        // tried again.
        if (e.picture.texture && frame_ - e.lastUsed > kKeepUnusedFrames) {
            release(e.picture);
            release(e.scaled);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace flagtable
