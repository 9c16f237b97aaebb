/*
 * Paints an X11 window black with Xlib calls looked up at run time.
 */
#include "platform/sdl/window_background.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/x11_functions.h"

namespace flagtable {

void clearWindowToBlack(SDL_Window* window) {
    const X11Functions x11(window);
    const auto setBackground =
        x11.find<int(Display*, Window, unsigned long)>("XSetWindowBackground");
    const auto clear = x11.find<int(Display*, Window)>("XClearWindow");
    const auto flush = x11.find<int(Display*)>("XFlush");
    if (!setBackground || !clear || !flush) return;
    Display* display = x11.display();
    // Setting the background changes no pixels; the clear fills the window with it, and the flush
    // sends both requests out of Xlib's buffer.
    setBackground(display, x11.window(), BlackPixel(display, DefaultScreen(display)));
    clear(display, x11.window());
    flush(display);
}

}  // namespace flagtable
