// The browser app: the page calls main after the start tap; main boots the scene
// table and hands the frames to the page's animation frames. Everything lives in
// statics, since main returns while the page goes on.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <iostream>

#include "platform/app_host.h"
#include "platform/web/web_backend.h"
#include "scenes/scene_table.h"

namespace {

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, ft_mark_booted, (), { document.body.dataset.booted = '1'; });
// clang-format on

flagtable::WebBackend& backend() {
    static flagtable::WebBackend instance;
    return instance;
}

flagtable::AppHost& host() {
    static flagtable::StreamOutput output(std::cout, std::cerr, false);
    static flagtable::AppHost instance(backend(), flagtable::buildSceneTable(), output, {});
    return instance;
}

EM_BOOL frame(double timestampMs, void*) {
    if (!backend().beginFrame(timestampMs)) return EM_TRUE;
    return host().frame() ? EM_TRUE : EM_FALSE;
}

}  // namespace

int main() {
    host().boot();
    ft_mark_booted();
    emscripten_request_animation_frame_loop(frame, nullptr);
    return 0;
}
