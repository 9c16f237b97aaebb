#pragma once

#include "platform/scene_object.h"
#include "platform/task.h"

namespace flagtable {

class Runtime;

// Decides which music plays when: the start music ("MusicStart", then
// "MusicLoop" 17.4 s later) during board-game time, the loop music's fade and
// the time-up effect as the play time ends, the round music during a reveal or
// the mini-game, and the start music again after a reveal. It sits on the
// registry object beside soundHandler, so its delayed call and frame tasks live
// through scene changes. Volumes come from the sound switches' preferences
// each time they are used.
//
// Callers reach the one lasting sequencer through find(runtime()). The two
// frame tasks are started by the caller:
//     player->startTask(player->playSFX(5));
//     sceneMaster.startTask(player->startGameMusic());  // any component may run it
class soundPlayer : public Behaviour {
  public:
    soundPlayer();

    // The sequencer on the object tagged "soundhandler", or null.
    static soundPlayer* find(Runtime& runtime);

    // The end-of-play fade: once per play period, however often it is called.
    void fade();
    // The time-up effect after `delay` seconds, never in the menu.
    Task playSFX(float delay);
    // The round music fades out and the start music returns 2.1 s later.
    void fadeRound();
    // The round music fades out; nothing else.
    void fadeRoundOnly();
    // Cancels the pending delayed call and every frame task of the sequencer
    // (a pending return of the start music, a waiting effect, a pending
    // "MusicLoop"); running fades go on.
    void stopAllFades();
    // Stops the start and loop music and plays the round music from its start.
    void actionMusic();
    // The start music. Whatever component runs this task, the later start of
    // "MusicLoop" is a task of the sequencer.
    Task startGameMusic();

    // Set by the first fade of a play period; cleared when its music starts again.
    bool oneShot = false;

  private:
    void doStart();
};

}  // namespace flagtable
