#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "platform/sdl/pixel_blend.h"

namespace flagtable {
namespace {

// A translucent panel over the whole 1280x720 window, as the answer's fade draws it.
void FullScreenBlendFill(benchmark::State& state) {
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> window(
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
    const SDL_Rect whole{0, 0, 1280, 720};
    SDL_FillRect(window.get(), nullptr, 0x336699);
    for (auto _ : state) {
        blendFill(window.get(), {&whole, 1}, whole, {10, 20, 30, 140});
        benchmark::DoNotOptimize(window->pixels);
    }
}
BENCHMARK(FullScreenBlendFill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable

#endif
