#pragma once

struct SDL_Window;

namespace flagtable {

// Whether GL for this window would be drawn on the CPU, found without
// opening a GL context (which would already load the CPU rasteriser).
bool glWouldBeSoftware(SDL_Window* window);

}  // namespace flagtable
