#include "platform/sdl/png_file.h"

#include <SDL.h>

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

SDL_Surface* loadPng(const std::string& file, std::string& error) {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load(file.c_str(), &width, &height, &channels, kRgba), stbi_image_free);
    if (!pixels) {
        error = stbi_failure_reason();
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                   pixels.get() + static_cast<std::size_t>(y) * width * kRgba,
                   static_cast<std::size_t>(width) * kRgba);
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
