#pragma once

#include <SDL.h>

#include <memory>

#include "platform/backend.h"

namespace flagtable {

// A window of the offscreen video driver with the software renderer over its
// own pixels, in the format of the desktop's window under Xvfb: as in the
// desktop, the painter blends straight into them. Without a window it would
// leave every translucent shape to the renderer.
struct SoftwareWindow {
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer;
    SDL_Surface* surface = nullptr;  // the window's, valid while it lives

    explicit SoftwareWindow(ScreenSize screen)
        : window(videoReady() ? SDL_CreateWindow("bench", 0, 0, screen.width, screen.height,
                                                 SDL_WINDOW_HIDDEN)
                              : nullptr,
                 SDL_DestroyWindow),
          renderer(window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE) : nullptr,
                   SDL_DestroyRenderer) {
        if (renderer) surface = SDL_GetWindowSurface(window.get());
        if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) renderer.reset();
    }

  private:
    static bool videoReady() {
        static const bool ready = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }();
        return ready;
    }
};

}  // namespace flagtable
