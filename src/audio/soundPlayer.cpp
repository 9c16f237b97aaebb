/*
 * Orders the game's music in time, on top of soundHandler's calls by name. The fades run as
 * soundHandler's tweens, while the waits are frame tasks and one delayed call of this component,
 * so cancelling the waits leaves a fade alone. The oneShot flag lets fade be called in every
 * frame.
 */
#include "audio/soundPlayer.h"

#include "audio/soundHandler.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

constexpr float kEndOfPlayFade = 5.0f;
constexpr float kRoundFade = 1.5f;
constexpr float kStartMusicReturn = 2.0f;
constexpr float kStartMusicWait = 0.1f;
constexpr float kLoopAfterStart = 17.4f;

}  // namespace

soundPlayer::soundPlayer() {
    // invoke in fadeRound finds the method by this string, so the two must agree.
    defineOperation("doStart", [this] { doStart(); });
}

soundPlayer* soundPlayer::find(Runtime& runtime) {
    GameObject* registry = runtime.findWithTag(kSoundHandlerTag);
    return registry ? registry->getComponent<soundPlayer>() : nullptr;
}

void soundPlayer::fade() {
    if (oneShot) return;
    // The fade and the effect's delay have the same length: the effect sounds as the loop music
    // falls silent.
    soundHandler::fadeSound(runtime(), sounds::musicLoop, kEndOfPlayFade, 0);
    startTask(playSFX(kEndOfPlayFade));
    oneShot = true;
}

Task soundPlayer::playSFX(float delay) {
    co_await seconds(delay);
    // The players may have gone back to the menu meanwhile.
    if (runtime().activeSceneName() == "Menu") co_return;
    soundHandler::setVolume(runtime(), sounds::soundFX, runtime().prefs().get(prefkeys::volumeSFX));
    soundHandler::playSound(runtime(), sounds::soundFX, 0);
}

void soundPlayer::fadeRound() {
    soundHandler::fadeSound(runtime(), sounds::musicRound, kRoundFade, 0);
    oneShot = false;
    // By then the 1.5 s fade is over. The start music follows at 2.0 + 0.1 = 2.1 s and the loop at
    // 2.1 + 17.4 = 19.5 s after this call.
    invoke("doStart", kStartMusicReturn);
}

void soundPlayer::fadeRoundOnly() {
    soundHandler::fadeSound(runtime(), sounds::musicRound, kRoundFade, 0);
}

void soundPlayer::doStart() {
    // Clears what is pending first, or an older wait could start MusicLoop over the new start
    // music. The new task must come after the sweep, which would stop it too.
    cancelInvokes();
    stopAllTasks();
    startTask(startGameMusic());
}

void soundPlayer::stopAllFades() {
    cancelInvokes();
    stopAllTasks();
}

void soundPlayer::actionMusic() {
    Runtime& rt = runtime();
    soundHandler::stopSound(rt, sounds::musicStart);
    soundHandler::stopSound(rt, sounds::musicLoop);
    soundHandler::setVolume(rt, sounds::musicRound, rt.prefs().get(prefkeys::volumeMusicRound));
    soundHandler::playSound(rt, sounds::musicRound, 0);
}

Task soundPlayer::startGameMusic() {
    oneShot = false;
    // Read before the wait: a switch flipped meanwhile does not change this start.
    const float volume = runtime().prefs().get(prefkeys::volumeMusicLoopAndStart);
    co_await seconds(kStartMusicWait);
    Runtime& rt = runtime();
    soundHandler::stopSound(rt, sounds::musicLoop);
    soundHandler::setVolume(rt, sounds::musicStart, volume);
    soundHandler::setVolume(rt, sounds::musicLoop, volume);
    soundHandler::playSound(rt, sounds::musicStart, 0);
    startTask(soundHandler::yieldPlaySound(rt, std::string(sounds::musicLoop), 0, kLoopAfterStart));
}

}  // namespace flagtable
