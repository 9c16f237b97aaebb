#pragma once

#include <string>

struct SDL_Surface;

namespace flagtable {

// PNG files to and from SDL surfaces with stb_image, which decodes every PNG
// the game ships to the same pixels a PNG library would, without loading one.

// The picture as a 32-bit RGBA surface for the caller to free; null, with the
// reason in `error`, when it cannot be read.
SDL_Surface* loadPng(const std::string& file, std::string& error);

// Writes a surface of any format; false, with the reason in `error`, when
// the file cannot be written.
bool savePng(SDL_Surface* surface, const std::string& file, std::string& error);

}  // namespace flagtable
