/*
 * Builds one root object that carries the sound components and an audio child per clip, looping or
 * not as a constant table says. The object is tagged first, then takes its two components, then
 * its children in table order.
 */
#include "scenes/sound_registry.h"

#include <string>
#include <string_view>

#include "audio/soundHandler.h"
#include "audio/soundPlayer.h"
#include "platform/audio_source.h"

namespace flagtable {

void addSoundRegistry(Scene& scene) {
    struct Clip {
        std::string_view name;
        bool loop;
    };
    // Child order is the registry's order.
    static constexpr Clip kClips[] = {{sounds::musicStart, false},
                                      {sounds::musicLoop, true},
                                      {sounds::musicRound, true},
                                      {sounds::soundFX, false},
                                      {sounds::soundFX2, false}};
    GameObject& registry = scene.createRoot("SoundHandler");
    registry.setTag(std::string(kSoundHandlerTag));
    // The handler first: a copy that removes itself leaves its sequencer unwoken.
    registry.addComponent<soundHandler>();
    registry.addComponent<soundPlayer>();
    for (const Clip& clip : kClips) {
        // One name serves as both the child's name and the tail of its audio path, so a change in
        // the table moves both together.
        registry.createChild(std::string(clip.name))
            .addComponent<AudioSource>("audio/" + std::string(clip.name), clip.loop);
    }
}

}  // namespace flagtable
