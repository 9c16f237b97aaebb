#pragma once

struct SDL_Window;

namespace flagtable {

// Gives an X11 window a black background and clears it, without waiting for
// the server: the window shows black, not what was behind it, until the first
// picture, and the server has made the window's pixels its own by then (the
// first picture's present took 1-1.5 ms longer without it). Does nothing on
// other systems.
void clearWindowToBlack(SDL_Window* window);

}  // namespace flagtable
