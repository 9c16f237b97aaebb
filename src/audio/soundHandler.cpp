/*
 * Keeps one list of sounds in the runtime's program state and plays, stops, tunes and fades them
 * by name. The first handler to awake fills the list from its children, and the static calls then
 * search it through getSound, so a sound can be reached only after that. Fades run as tweens on
 * the registry object and come back through fadeSoundTarget.
 */
#include "audio/soundHandler.h"

#include "platform/audio_source.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

constexpr std::string_view kFadeLabel = "fadeSound";

void reportMissing(Runtime& runtime, std::string_view aName) {
    runtime.log("No sound found with: " + std::string(aName));
}

}  // namespace

void soundHandler::awake() {
    Registry& registry = runtime().programState<Registry>();
    if (!registry.instance) {
        registry.instance = this;
        registry.m_audios.clear();
        for (const auto& child : gameObject().children()) {
            // One entry per child, even where no source is found; getSound tests each entry for
            // null.
            registry.m_audios.push_back(child->getComponent<AudioSource>());
        }
        runtime().keepAlive(gameObject());
        // Reached only by the handler that becomes the registry, so copies in later scenes leave
        // the preference as the player has set it.
        runtime().prefs().set(prefkeys::showInfo, 1);
    } else {
        runtime().destroy(gameObject());
    }
    // A copy that removed itself hears nothing: its object is marked destroyed
    // now and the subscription goes with the component.
    sceneLoaded_ = runtime().onSceneLoaded([this](const std::string& name, LoadMode mode) {
        if (destroyed()) return;
        runtime().log("OnSceneLoaded: " + name + " : " + std::string(loadModeName(mode)));
    });
}

void soundHandler::onDestroy() {
    sceneLoaded_.reset();
    Registry& registry = runtime().programState<Registry>();
    // A copy that ends must not clear the list the first handler still serves.
    if (registry.instance != this) return;
    // Only at the end of the run; leave nothing dangling behind.
    registry = Registry{};
}

AudioSource* soundHandler::getSound(Runtime& runtime, std::string_view aName) {
    AudioSource* found = nullptr;
    for (AudioSource* audio : runtime.programState<Registry>().m_audios) {
        // No early return on a match, which is what lets a later child of the same name win.
        if (audio && audio->gameObject().name() == aName) found = audio;
    }
    return found;
}

void soundHandler::playSound(Runtime& runtime, std::string_view aName, float point) {
    if (AudioSource* audio = getSound(runtime, aName)) {
        audio->playFrom(point);
    } else {
        reportMissing(runtime, aName);
    }
}

void soundHandler::stopSound(Runtime& runtime, std::string_view aName) {
    if (AudioSource* audio = getSound(runtime, aName)) {
        audio->stop();
    } else {
        reportMissing(runtime, aName);
    }
}

void soundHandler::setVolume(Runtime& runtime, std::string_view aName, float value) {
    if (AudioSource* audio = getSound(runtime, aName)) {
        audio->setVolume(value);
    } else {
        reportMissing(runtime, aName);
    }
}

void soundHandler::setPitch(Runtime& runtime, std::string_view aName, float gameSpeedPitch) {
    if (AudioSource* audio = getSound(runtime, aName)) {
        audio->setPitch(gameSpeedPitch);
    } else {
        reportMissing(runtime, aName);
    }
}

void soundHandler::fadeSound(Runtime& runtime, std::string_view aName, float fadeDuration,
                             float volumeTarget) {
    Registry& registry = runtime.programState<Registry>();
    AudioSource* audio = getSound(runtime, aName);
    // The fade needs both: a sound to step and a registry object to own the tween.
    if (!audio || !registry.instance) return;
    registry.m_fadingAudio = audio;
    audio->announceFade(fadeDuration, volumeTarget);
    // The tween belongs to the registry object, so it outlives scene changes
    // and cannot outlive the handler it reports to.
    soundHandler* handler = registry.instance;
    runtime.tweens().start(handler->gameObject(), audio->volume(), volumeTarget, fadeDuration,
                           TweenEase::CubicIn, std::string(kFadeLabel),
                           [handler](float value) { handler->fadeSoundTarget(value); });
}

// Runs at each step of a fade and reads the registry afresh, so a cleared registry turns the step
// into nothing.
void soundHandler::fadeSoundTarget(float val) {
    if (AudioSource* fading = runtime().programState<Registry>().m_fadingAudio) {
        fading->setVolumeStep(val);
    }
}

// The name is taken by value because the task outlives the call, and a view could dangle during
// the wait. The sound itself is looked up only after the wait, in playSound; the runtime is held
// by reference and must outlast the task.
Task soundHandler::yieldPlaySound(Runtime& runtime, std::string aName, float point,
                                  float yieldTime) {
    runtime.log("yielding " + aName + " for " + formatNumber(yieldTime) + " seconds.");
    co_await seconds(yieldTime);
    playSound(runtime, aName, point);
}

}  // namespace flagtable
