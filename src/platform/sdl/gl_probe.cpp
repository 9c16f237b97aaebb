#include "platform/sdl/gl_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

namespace flagtable {

// Without direct rendering from the X server (Xvfb, remote displays) Mesa
// draws GL through LLVM on the CPU.
bool glWouldBeSoftware(SDL_Window* window) {
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0)
        return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL has loaded the library already; this only finds it.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    bool direct = true;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
                 query(info.info.x11.display, "DRI2", &opcode, &event, &error);
    }
    SDL_UnloadObject(x11);
    return !direct;
}

}  // namespace flagtable
