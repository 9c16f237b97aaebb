#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/app_host.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_backend.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

// A real SDL backend on the offscreen video and dummy audio drivers with the
// software renderer, and a runtime at a fixed 60 fps over one scene.
class SdlScene {
  public:
    struct Rgba {
        int r, g, b, a;
    };

    // False when SDL cannot start here at all (the test then skips).
    bool start(std::function<void(Scene&)> build, ScreenSize size = {320, 180}, bool audio = false,
               std::string openingMovie = {}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlConfig config;
        config.window = size;
        config.hidden = true;
        config.software = true;
        config.vsync = false;
        config.audio = audio;
        config.assetRoot = FLAGTABLE_SOURCE_ASSET_DIR;
        config.openingMovie = std::move(openingMovie);
        backend = SdlBackend::create(config, error);
        if (!backend) return false;
        SceneTable table;
        table.add({0, "Test", std::move(build)});
        HostOptions options;
        options.startScene = "Test";
        options.fixedFrameTime = 1.0 / 60;
        options.settingsInMemory = true;
        host = std::make_unique<AppHost>(*backend, std::move(table), output, options);
        runtime = &host->runtime();
        host->boot();
        return true;
    }
    ~SdlScene() {
        host.reset();
        backend.reset();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) host->frame();
    }
    void capture() { pixels = backend->capture(*runtime); }
    // A pixel of the last capture, counted from the bottom-left like the pointer.
    Rgba at(int x, int yFromBottom) const {
        const ScreenSize s = backend->screenSize();
        const std::uint32_t p =
            pixels.at(static_cast<std::size_t>(s.height - 1 - yFromBottom) * s.width + x);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff), static_cast<int>(p >> 24)};
    }

    std::string error;
    std::unique_ptr<SdlBackend> backend;
    CapturedOutput output;
    std::unique_ptr<AppHost> host;
    Runtime* runtime = nullptr;
    std::vector<std::uint32_t> pixels;
};

#define START_OR_SKIP(scene, ...) \
    if (!(scene).start(__VA_ARGS__)) GTEST_SKIP() << "SDL cannot start: " << (scene).error

}  // namespace flagtable::testing
