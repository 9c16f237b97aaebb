/*
 * Gets the X11 handles under an SDL window and looks up libX11 functions by name.
 */
#include "platform/sdl/x11_functions.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace flagtable {

X11Functions::X11Functions(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version to know which layout of the struct the caller was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    library_ = SDL_LoadObject("libX11.so.6");
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
}

X11Functions::~X11Functions() {
    if (library_) SDL_UnloadObject(library_);
}

void* X11Functions::lookUp(const char* name) const {
    return library_ ? SDL_LoadFunction(library_, name) : nullptr;
}

}  // namespace flagtable
