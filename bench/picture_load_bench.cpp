#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "platform/resources.h"
#include "platform/sdl/sprite_textures.h"

namespace flagtable {
namespace {

// A flag read from its PNG file into a texture of the software renderer, as
// the first frame of a question does.
void FlagPictureLoaded(benchmark::State& state) {
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> window(
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
    const std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
        SDL_CreateSoftwareRenderer(window.get()), SDL_DestroyRenderer);
    const Sprite flag{
        "Mauritania",
        "Textures/flags/Mauritania",
        std::filesystem::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures" / "flags" / "Mauritania.png",
        640,
        480,
        1};
    for (auto _ : state) {
        SpriteTextures textures(renderer.get(), true);
        if (!textures.picture(flag, 640, 480)) state.SkipWithError("the flag did not load");
    }
}
BENCHMARK(FlagPictureLoaded)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable

#endif
