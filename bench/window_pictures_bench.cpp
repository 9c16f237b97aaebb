#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/sprite_textures.h"
#include "platform/sdl/triangle_blend.h"
#include "scenes/shapes.h"
#include "software_window.h"

namespace flagtable {
namespace {

constexpr ScreenSize kWindow{1280, 720};

// A translucent panel over the whole window, as the answer's fade draws it.
void FullScreenBlendFill(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    if (!window.renderer) return state.SkipWithError("no software window");
    const SDL_Rect whole{0, 0, kWindow.width, kWindow.height};
    SDL_FillRect(window.surface, nullptr, 0x336699);
    for (auto _ : state) {
        blendFill(window.surface, {&whole, 1}, whole, {10, 20, 30, 140});
        benchmark::DoNotOptimize(window.surface->pixels);
    }
}
BENCHMARK(FullScreenBlendFill)->Unit(benchmark::kMicrosecond);

// The reveal's turning globe of lines at 1280x720, one blended over another:
// the most of a frame that only the spinner changes.
void SpinnerLinesBlended(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    if (!window.renderer) return state.SkipWithError("no software window");
    SDL_FillRect(window.surface, nullptr, 0x336699);
    const auto mesh = shapes::globeLines(54, 5);
    const SDL_Color white{255, 255, 255, 230};
    std::vector<SDL_Vertex> vertices;
    const std::vector<int> indices(mesh->indices.begin(), mesh->indices.end());
    TriangleBlend blend;
    float degrees = 0;
    for (auto _ : state) {
        const Affine2D m = Affine2D::translation({60.3f, 60.8f}) *
                           Affine2D::rotationScale(degrees += 0.67f, {2.0f / 3, 2.0f / 3});
        vertices.clear();
        for (const Vec2& v : mesh->vertices) {
            const Vec2 p = m.apply(v);
            vertices.push_back({{p.x, 720 - p.y}, white, {0, 0}});
        }
        if (!blend.blend(window.surface, vertices, indices, {0, 600, 130, 120}, white))
            state.SkipWithError("the renderer blends these itself");
        benchmark::DoNotOptimize(window.surface->pixels);
    }
}
BENCHMARK(SpinnerLinesBlended)->Unit(benchmark::kMicrosecond);

// A line of large text fading in, its glyphs blended tinted straight into the
// window's pixels from a coverage atlas, as the answer's name is.
void FadingTextBlended(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    if (!window.renderer) return state.SkipWithError("no software window");
    SDL_FillRect(window.surface, nullptr, 0x336699);
    constexpr int kAtlas = 1024;
    std::vector<std::uint8_t> coverage(kAtlas * 120);
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    const SDL_Rect part{0, 0, kAtlas, 120};
    const SDL_Rect whole{0, 0, kWindow.width, kWindow.height};
    for (auto _ : state) {
        if (!glyphBlend(window.surface, coverage.data(), kAtlas, part, {128, 300}, whole,
                        {255, 255, 255, 140}))
            state.SkipWithError("the renderer blends these itself");
        benchmark::DoNotOptimize(window.surface->pixels);
    }
}
BENCHMARK(FadingTextBlended)->Unit(benchmark::kMicrosecond);

// A flag read from its PNG file into a texture of the software renderer, as
// the first frame of a question does.
void FlagPictureLoaded(benchmark::State& state) {
    const SoftwareWindow window(kWindow);
    if (!window.renderer) return state.SkipWithError("no software window");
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
