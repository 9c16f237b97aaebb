/*
 * Runs the app for a set span of simulated time on a headless backend and turns the outcome into
 * an exit code: 2 for unusable options, 1 when the app refused actions, otherwise 0.
 */
#include "platform/headless/runner.h"

#include <cmath>
#include <ostream>

#include "platform/headless/headless_backend.h"

namespace flagtable {

int runHeadless(const RunnerOptions& options, const SceneTable& scenes, std::ostream& out,
                std::ostream& err) {
    auto host = hostOptions(options, scenes);
    if (auto* error = std::get_if<std::string>(&host)) {
        err << *error << '\n';
        return 2;
    }
    HeadlessBackend backend(options.fps, options.screen);
    backend.recorder().language = options.systemLanguage;
    std::get<HostOptions>(host).fixedFrameTime = backend.frameTime();
    StreamOutput output(out, err, options.trace);
    AppHost app(backend, scenes, output, std::get<HostOptions>(std::move(host)));
    app.boot();
    // A part of a frame counts as a whole one. The 1e-9 absorbs rounding: 0.07 seconds at 100 fps
    // multiplies to 7.000000000000001, which must give 7 frames, not 8.
    const auto frames = static_cast<std::uint64_t>(std::ceil(options.seconds * options.fps - 1e-9));
    for (std::uint64_t frame = 1; frame <= frames && app.frame(); ++frame) {
    }
    return app.refusedActions() ? 1 : 0;
}

}  // namespace flagtable
