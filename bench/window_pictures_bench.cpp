#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>

#include "platform/resources.h"
#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/sprite_textures.h"
#include "software_window.h"

namespace flagtable {
namespace {

constexpr ScreenSize kWindow{1280, 720};

// A translucent panel over the whole window, as the answer's fade draws it.
void FullScreenBlendFill(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    const SDL_Rect whole{0, 0, kWindow.width, kWindow.height};
    SDL_FillRect(window.surface.get(), nullptr, 0x336699);
    for (auto _ : state) {
        blendFill(window.surface.get(), {&whole, 1}, whole, {10, 20, 30, 140});
        benchmark::DoNotOptimize(window.surface->pixels);
    }
}
BENCHMARK(FullScreenBlendFill)->Unit(benchmark::kMicrosecond);

// A flag read from its PNG file into a texture of the software renderer, as
// the first frame of a question does.
void FlagPictureLoaded(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    const Sprite flag{
        "Mauritania",
        "Textures/flags/Mauritania",
        std::filesystem::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures" / "flags" / "Mauritania.png",
        640,
        480,
        1};
    for (auto _ : state) {
        SpriteTextures textures(window.renderer.get(), true);
        if (!textures.picture(flag, 640, 480)) state.SkipWithError("the flag did not load");
    }
}
BENCHMARK(FlagPictureLoaded)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable

#endif
