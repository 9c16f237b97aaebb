#pragma once

#include <SDL.h>

#include <memory>

#include "platform/backend.h"

namespace flagtable {

// Pixels in the format of the desktop's window under Xvfb, and the software
// renderer over them.
struct SoftwareWindow {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer;

    explicit SoftwareWindow(ScreenSize screen)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32,
                                                 SDL_PIXELFORMAT_RGB888),
                  SDL_FreeSurface),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr,
                   SDL_DestroyRenderer) {}
};

}  // namespace flagtable
