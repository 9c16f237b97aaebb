#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_object.h"
#include "platform/signal.h"
#include "platform/task.h"

namespace flagtable {

class AudioSource;
class Runtime;

// The tag of the registry object, which carries soundHandler and soundPlayer.
inline constexpr std::string_view kSoundHandlerTag = "soundhandler";

// The names of the registry object's children, one sound each.
namespace sounds {
inline constexpr std::string_view musicStart = "MusicStart";
inline constexpr std::string_view musicLoop = "MusicLoop";
inline constexpr std::string_view musicRound = "MusicRound";
inline constexpr std::string_view soundFX = "Sound_FX";
inline constexpr std::string_view soundFX2 = "Sound_FX2";
}  // namespace sounds

// Every sound of the app, by name, from any scene.
//
// The first soundHandler of a run becomes the registry: it lists the audio
// sources of its object's children in child order and keeps the object alive,
// so music plays on through scene changes. A later copy removes its own object
// as it is created, so every scene may carry one and still be started alone.
//
// The operations are static and act on the one registry of the runtime given:
//
//     soundHandler::playSound(runtime(), sounds::soundFX2, 0);
//     startTask(soundHandler::yieldPlaySound(runtime(), "MusicLoop", 0, 17.4f));
//
// When two children share a name the later one answers. A name that no child
// bears (names compare case-sensitively) changes nothing and is logged as
// "No sound found with: NAME", except by fadeSound, which expects its sound.
class soundHandler : public Behaviour {
  public:
    // What the registry keeps for the whole run (Runtime::programState).
    struct Registry {
        soundHandler* instance = nullptr;
        std::vector<AudioSource*> m_audios;
        // The sound of the latest fade; every running fade steps this one.
        AudioSource* m_fadingAudio = nullptr;
    };

    static void playSound(Runtime& runtime, std::string_view aName, float point);
    static void stopSound(Runtime& runtime, std::string_view aName);
    static void setVolume(Runtime& runtime, std::string_view aName, float value);
    static void setPitch(Runtime& runtime, std::string_view aName, float gameSpeedPitch);
    // Eases the volume (cubic ease-in) from its present value to the target and
    // returns at once; the sound keeps playing, silently when faded to 0.
    static void fadeSound(Runtime& runtime, std::string_view aName, float fadeDuration,
                          float volumeTarget);
    // A frame task for the caller to start on a component of its choice: logs
    // "yielding NAME for T seconds.", waits, then plays the sound from `point`.
    static Task yieldPlaySound(Runtime& runtime, std::string aName, float point, float yieldTime);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    static AudioSource* getSound(Runtime& runtime, std::string_view aName);
    void fadeSoundTarget(float val);

    Subscription sceneLoaded_;
};

}  // namespace flagtable
