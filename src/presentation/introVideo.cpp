#include "presentation/introVideo.h"

#include "platform/runtime.h"

namespace flagtable {
namespace {

struct IntroState {
    introVideo* instance = nullptr;
};

}  // namespace

introVideo*& introVideo::instance(Runtime& runtime) {
    return runtime.programState<IntroState>().instance;
}

void introVideo::awake() {
    introVideo*& lasting = instance(runtime());
    if (!lasting) {
        lasting = this;
        runtime().keepAlive(gameObject());
        // It starts in the first frame; opening it takes longer than the frames before.
        if (!moviePlayed) runtime().prepareMovie(kMovieFile);
    } else if (lasting != this) {
        runtime().destroy(gameObject());
    }
}

void introVideo::start() {
    if (!moviePlayed) startTask(playIntroMovie());
}

void introVideo::onDestroy() {
    // Only at the end of the run; nothing may point at a dead instance.
    if (instance(runtime()) == this) instance(runtime()) = nullptr;
}

Task introVideo::playIntroMovie() {
    moviePlayed = true;
    runtime().log("playing intro...");
    runtime().playFullScreenMovie(kMovieFile, Color{0, 0, 0, 1}, MovieControls::CancelOnInput,
                                  MovieScaling::Fill);
    co_await seconds(1.5f);
    runtime().log("played intro...");
}

}  // namespace flagtable
