#include "platform/sdl/gl_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/x11_functions.h"

namespace flagtable {

// Without direct rendering from the X server (Xvfb, remote displays) Mesa
// draws GL through LLVM on the CPU.
bool glWouldBeSoftware(SDL_Window* window) {
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0)
        return true;
    const X11Functions x11(window);
    const auto query = x11.find<int(Display*, const char*, int*, int*, int*)>("XQueryExtension");
    if (!query) return false;
    int opcode = 0, event = 0, error = 0;
    return !query(x11.display(), "DRI3", &opcode, &event, &error) &&
           !query(x11.display(), "DRI2", &opcode, &event, &error);
}

}  // namespace flagtable
