#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/sdl/png_file.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace flagtable {

struct Sprite;

// The sprites' pictures as textures, each read once and converted then to the
// renderer's pixel format, with whether it is opaque, so that drawing it never
// converts and an opaque picture is copied without blending. Where the
// software renderer draws a picture at one size frame after frame, a copy
// scaled to that size is made once through the renderer. Pictures no frame has
// drawn for a while are let go (a long game shows one flag after another).
// A picture that is not to be seen yet (a flag under its tiles) can be read
// ahead on a worker; its texture is made at the end of a later frame than the
// one that asked (not to add to that frame's cost), or when it is first drawn.
class SpriteTextures {
  public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool opaque = false;
    };

    SpriteTextures(SDL_Renderer* renderer, bool scaleOnce);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The picture to draw at `width` x `height` pixels: a copy at that size
    // where one is made, else the picture itself; nothing when it cannot be
    // read (it is not tried again).
    const Picture* picture(const Sprite& sprite, int width, int height);
    // Makes the copy at that size once the picture is asked for at it twice
    // running (a size that changes every frame is drawn scaled). It changes
    // the render target: call it between passes.
    void prepareScaled(const Sprite& sprite, int width, int height);
    // Begins reading the picture on a worker, unless it is read already.
    void readAhead(const Sprite& sprite);
    // Whether the picture is read, or being read.
    bool known(const Sprite& sprite) const;
    // Counts the picture as drawn in this frame, if it is held: it is still on
    // the screen, where nothing changed over it.
    void keep(const Sprite& sprite);
    // Ends a drawn frame: makes the textures of pictures read ahead, and lets
    // go of what has not been drawn for a while.
    void endFrame();
    std::size_t held() const { return entries_.size(); }

  private:
    // A picture's file as read, on whichever thread.
    struct Read {
        std::string file;
        std::optional<PngPixels> png;
        std::string error;
    };
    struct Entry {
        std::future<Read> reading;   // while it is read ahead
        std::uint64_t readFrom = 0;  // the frame that began reading it
        Picture picture;
        Picture scaled;
        int askedWidth = 0, askedHeight = 0;  // the size last asked for
        std::uint64_t lastUsed = 0;           // in drawn frames
    };
    Entry* entry(const Sprite& sprite);
    static Read read(const std::string& file);
    Picture made(const Read& read) const;
    void finishReading(Entry& entry) const;
    Picture scale(const Picture& from, int width, int height) const;
    static void release(Picture& picture);

    SDL_Renderer* renderer_;
    bool scaleOnce_;
    std::unordered_map<std::uint64_t, Entry> entries_;  // by sprite id
    std::uint64_t frame_ = 0;
};

}  // namespace flagtable
