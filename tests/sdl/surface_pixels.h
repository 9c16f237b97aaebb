#pragma once

// Plain SDL surfaces for tests that compare pixels with the software renderer's.

#include <SDL.h>

#include <memory>
#include <random>
#include <vector>

namespace flagtable::testing {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
using Renderer = std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)>;

// A surface of random pixels, the same for the same seed.
inline Surface noise(Uint32 format, unsigned seed, int width, int height) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format), SDL_FreeSurface);
    std::mt19937 random(seed);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) row[x] = static_cast<Uint32>(random());
    }
    return s;
}

inline std::vector<Uint32> pixels(const SDL_Surface& s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s.h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        out.insert(out.end(), row, row + s.w);
    }
    return out;
}

inline Renderer softwareRenderer(SDL_Surface& target) {
    return {SDL_CreateSoftwareRenderer(&target), SDL_DestroyRenderer};
}

}  // namespace flagtable::testing
