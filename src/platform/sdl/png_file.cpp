/*
 * Decodes PNG files into packed four-byte pixels and copies those into a new SDL surface or into
 * rows the caller owns; in the other direction it encodes a surface. Loading a surface goes
 * through the plain pixel read, so both decode alike. Copies go row by row, because decoded rows
 * have no padding while the destination's are a pitch apart.
 */
#include "platform/sdl/png_file.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace flagtable {
namespace {

constexpr int kRgba = 4;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

std::optional<PngPixels> readPng(const std::string& file, std::string& error) {
    PngPixels png;
    int channels = 0;
    // Asking for four channels makes stb_image add alpha to files without it, so a row is width *
    // 4 bytes whatever the file holds.
    png.rgba = {stbi_load(file.c_str(), &png.width, &png.height, &channels, kRgba),
                stbi_image_free};
    if (!png.rgba) {
        error = stbi_failure_reason();
        return std::nullopt;
    }
    return png;
}

bool copyAsArgb(const PngPixels& png, void* pixels, int pitch) {
    // Stays 0xff only while each alpha is 0xff, as a lower value clears a bit for good; a picture
    // without pixels counts as opaque.
    std::uint32_t alphas = 0xff;
    for (int y = 0; y < png.height; ++y) {
        const unsigned char* from =
            png.rgba.get() + static_cast<std::size_t>(y) * png.width * kRgba;
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < png.width; ++x, from += kRgba) {
            // Bytes 10 20 30 ff (hex) become the word 0xff102030.
            to[x] = std::uint32_t{from[3]} << 24 | std::uint32_t{from[0]} << 16 |
                    std::uint32_t{from[1]} << 8 | from[2];
            alphas &= from[3];
        }
    }
    return alphas == 0xff;
}

SDL_Surface* loadPng(const std::string& file, std::string& error) {
    const std::optional<PngPixels> png = readPng(file, error);
    if (!png) return nullptr;
    // RGBA32 names the byte order in memory on either endianness, so decoded rows can be copied
    // unchanged.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, png->width, png->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return nullptr;
    }
    for (int y = 0; y < png->height; ++y)
        SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                   png->rgba.get() + static_cast<std::size_t>(y) * png->width * kRgba,
                   static_cast<std::size_t>(png->width) * kRgba);
    return surface;
}

bool savePng(SDL_Surface* surface, const std::string& file, std::string& error) {
    std::unique_ptr<SDL_Surface, SurfaceFree> rgba(
        SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    if (!stbi_write_png(file.c_str(), rgba->w, rgba->h, kRgba, rgba->pixels, rgba->pitch)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace flagtable
