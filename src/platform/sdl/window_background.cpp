#include "platform/sdl/window_background.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace flagtable {

void clearWindowToBlack(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded the library already; this only finds it.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    using SetBackground = int (*)(Display*, Window, unsigned long);
    using ClearWindow = int (*)(Display*, Window);
    using Flush = int (*)(Display*);
    const auto setBackground =
        reinterpret_cast<SetBackground>(SDL_LoadFunction(x11, "XSetWindowBackground"));
    const auto clear = reinterpret_cast<ClearWindow>(SDL_LoadFunction(x11, "XClearWindow"));
    const auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(x11, "XFlush"));
    if (setBackground && clear && flush) {
        Display* display = info.info.x11.display;
        setBackground(display, info.info.x11.window, BlackPixel(display, DefaultScreen(display)));
        clear(display, info.info.x11.window);
        flush(display);
    }
    SDL_UnloadObject(x11);
}

}  // namespace flagtable
