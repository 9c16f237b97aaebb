#pragma once

#include <memory>
#include <optional>
#include <string>

struct SDL_Surface;

namespace flagtable {

// PNG files to and from SDL surfaces with stb_image, which decodes every PNG
// the game ships to the same pixels a PNG library would, without loading one.

// A picture's pixels as decoded: four bytes a pixel, red, green, blue, alpha.
struct PngPixels {
    std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, nullptr};
    int width = 0;
    int height = 0;
};

// The picture's pixels; nothing, with the reason in `error`, when it cannot be read.
std::optional<PngPixels> readPng(const std::string& file, std::string& error);

// Copies the pixels as 32-bit ARGB words into rows `pitch` bytes apart; whether
// every pixel is opaque.
bool copyAsArgb(const PngPixels& png, void* pixels, int pitch);

// The picture as a 32-bit RGBA surface for the caller to free; null, with the
// reason in `error`, when it cannot be read.
SDL_Surface* loadPng(const std::string& file, std::string& error);

// Writes a surface of any format; false, with the reason in `error`, when
// the file cannot be written.
bool savePng(SDL_Surface* surface, const std::string& file, std::string& error);

}  // namespace flagtable
