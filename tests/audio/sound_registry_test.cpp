/*
 * Checks the calls that act on a sound by its name: play, stop, volume, pitch, fade and delayed
 * play. The tests work on fresh TestRuntimes: they boot a scene, call soundHandler's static
 * functions, which look the sound up among the registry's children, and then read the AudioSource
 * or the captured output. Frames last 1/60 s, so fades and waits can be checked to the frame. The
 * last tests boot scenes that each bring a registry copy, and check that the first registry goes
 * on serving the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "audio/sound_test_support.h"
#include "scenes/sound_registry.h"

namespace flagtable {
namespace {

using testing::logsStartingWith;
using testing::namedSound;
using testing::soundEvents;
using testing::TaskHost;
using testing::TestRuntime;

// A registry whose last two children share a name; clips without a file play on without end.
void duplicateRegistry(Scene& scene) {
    GameObject& registry = scene.createRoot("Registry");
    registry.setTag(std::string(kSoundHandlerTag));
    registry.addComponent<soundHandler>();
    registry.addComponent<soundPlayer>();
    // Tone is child 0 and the two Beeps are children 1 and 2, the indexes by which the tests tell
    // the Beeps apart.
    for (const char* name : {"Tone", "Beep", "Beep"}) {
        registry.createChild(name).addComponent<AudioSource>();
    }
}

// Reaches a sound by position, because a lookup by name cannot choose between the two Beeps. The
// registry, the child and its AudioSource must all exist.
AudioSource& childSound(Runtime& runtime, std::size_t index) {
    return *runtime.findWithTag(kSoundHandlerTag)->child(index)->getComponent<AudioSource>();
}

TEST(SoundRegistry, EveryOperationActsOnTheLastChildOfThatName) {
    TestRuntime t(duplicateRegistry);
    t.boot();
    Runtime& rt = *t.runtime;
    AudioSource& first = childSound(rt, 1);
    AudioSource& second = childSound(rt, 2);

    soundHandler::playSound(rt, "Beep", 0);
    soundHandler::setVolume(rt, "Beep", 0.25f);
    soundHandler::setPitch(rt, "Beep", 1.5f);
    EXPECT_TRUE(second.playing());
    EXPECT_FALSE(first.playing());
    EXPECT_EQ(second.volume(), 0.25f);
    EXPECT_EQ(second.pitch(), 1.5f);
    EXPECT_EQ(first.volume(), 1.0f);
    EXPECT_EQ(first.pitch(), 1.0f);

    soundHandler::fadeSound(rt, "Beep", 0.5f, 0);
    // Half a second is 30 frames, the whole length of the fade, so the target is reached exactly.
    t.runFor(0.5);
    EXPECT_EQ(second.volume(), 0.0f);
    EXPECT_EQ(first.volume(), 1.0f);

    // Started directly on the source, past the lookup by name, so that both Beeps are playing and
    // the stop has a wrong one it could hit.
    first.playFrom(0);
    soundHandler::stopSound(rt, "Beep");
    EXPECT_FALSE(second.playing());
    EXPECT_TRUE(first.playing());
    EXPECT_TRUE(logsStartingWith(t.output, "No sound found").empty());
}

TEST(SoundRegistry, AMissChangesNothingAndIsLoggedExceptByFade) {
    struct Case {
        const char* what;
        std::function<void(Runtime&)> call;
        const char* log;  // null: nothing logged
    };
    // Names have to match exactly: a different letter case, a trailing space and the empty name
    // are all misses, and the message repeats the name as it was given.
    const Case cases[] = {
        {"play, other case", [](Runtime& r) { soundHandler::playSound(r, "beep", 0); },
         "No sound found with: beep"},
        {"stop, unknown", [](Runtime& r) { soundHandler::stopSound(r, "Boop"); },
         "No sound found with: Boop"},
        {"volume, trailing space", [](Runtime& r) { soundHandler::setVolume(r, "Beep ", 0); },
         "No sound found with: Beep "},
        {"pitch, empty", [](Runtime& r) { soundHandler::setPitch(r, "", 2); },
         "No sound found with: "},
        {"fade", [](Runtime& r) { soundHandler::fadeSound(r, "BEEP", 1, 0); }, nullptr},
    };
    for (const Case& c : cases) {
        TestRuntime t(duplicateRegistry);
        t.boot();
        Runtime& rt = *t.runtime;
        // A real Beep plays at volume 1 before the call, so that a loose match would show as a
        // change. Its own trace line is already in the count taken next.
        soundHandler::playSound(rt, "Beep", 0);
        const auto tracesBefore = t.output.traces.size();
        c.call(rt);
        // Longer than the 1 s fade of the last case, so a fade begun by mistake would have brought
        // the volume to 0 by the time of the checks.
        t.runFor(1.5);
        EXPECT_EQ(t.output.traces.size(), tracesBefore) << c.what;
        EXPECT_EQ(logsStartingWith(t.output, "No sound found"),
                  c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{})
            << c.what;
        EXPECT_TRUE(childSound(rt, 2).playing()) << c.what;
        EXPECT_EQ(childSound(rt, 2).volume(), 1.0f) << c.what;
        EXPECT_EQ(rt.tweens().count(), 0u) << c.what;
    }
}

TEST(SoundRegistry, WithoutARegistryEveryNameIsAMiss) {
    TestRuntime t([](Scene& s) { s.createRoot("Nothing"); });
    t.boot();
    soundHandler::playSound(*t.runtime, "MusicStart", 0);
    soundHandler::fadeSound(*t.runtime, "MusicStart", 1, 0);
    // Two calls but one line, since the fade misses silently.
    EXPECT_EQ(t.output.logTexts(), (std::vector<std::string>{"No sound found with: MusicStart"}));
}

TEST(SoundRegistry, PlayStartsAtThePointAlsoWhenAlreadyPlaying) {
    TestRuntime t(addSoundRegistry);
    t.boot();
    Runtime& rt = *t.runtime;
    AudioSource& loop = *namedSound(rt, "MusicLoop");
    soundHandler::playSound(rt, "MusicLoop", 1);
    t.frames(30);
    // 30 frames are 0.5 s, and 1 + 0.5 = 1.5.
    EXPECT_NEAR(loop.position(), 1.5f, 1e-4);
    // A second play while the sound runs moves it to the new point and is traced as a play of its
    // own.
    soundHandler::playSound(rt, "MusicLoop", 0);
    EXPECT_EQ(loop.position(), 0.0f);
    EXPECT_TRUE(loop.playing());
    EXPECT_EQ(soundEvents(t.output), (std::vector<std::string>{"0.000 sound play MusicLoop 1",
                                                               "0.500 sound play MusicLoop 0"}));
}

TEST(SoundRegistry, FadeIsOneCubicEaseInTweenOnTheRegistryObject) {
    TestRuntime t(addSoundRegistry);
    t.boot();
    Runtime& rt = *t.runtime;
    AudioSource& round = *namedSound(rt, "MusicRound");
    // The fade starts from the volume in force, so this sets the 0.8 that the formula below begins
    // with.
    soundHandler::setVolume(rt, "MusicRound", 0.8f);
    soundHandler::playSound(rt, "MusicRound", 0);
    soundHandler::fadeSound(rt, "MusicRound", 1, 0.2f);
    EXPECT_EQ(rt.tweens().countWithLabel("fadeSound"), 1u);
    EXPECT_EQ(round.volume(), 0.8f) << "the first step comes with the next frame";
    for (int frame = 1; frame <= 60; ++frame) {
        t.frames(1);
        const double u = frame / 60.0;
        // u is the share of the fade that is done. At frame 30 it is 0.5, and 0.8 - 0.6 * 0.125
        // gives 0.725, where an even fade would already be at 0.5.
        EXPECT_NEAR(round.volume(), 0.8 + (0.2 - 0.8) * u * u * u, 1e-5) << "frame " << frame;
    }
    // Compared without tolerance: the last step has to land on the target itself, and the tween is
    // gone by the end of the same frame.
    EXPECT_EQ(round.volume(), 0.2f);
    EXPECT_EQ(rt.tweens().countWithLabel("fadeSound"), 0u);
    // The steps are not traced; the fade is, once.
    EXPECT_EQ(soundEvents(t.output),
              (std::vector<std::string>{"0.000 sound volume MusicRound 0.8",
                                        "0.000 sound play MusicRound 0",
                                        "0.000 sound fade MusicRound 1 0.2"}));
}

// Volume of "MusicLoop" after each frame of a fade, with the fade started `copies` times at once.
std::vector<float> fadeCurve(int copies) {
    // Each curve gets a new runtime, so two curves can differ only through the number of copies.
    TestRuntime t(addSoundRegistry);
    t.boot();
    Runtime& rt = *t.runtime;
    soundHandler::setVolume(rt, "MusicLoop", 0.8f);
    soundHandler::playSound(rt, "MusicLoop", 0);
    t.frames(3);
    for (int i = 0; i < copies; ++i) soundHandler::fadeSound(rt, "MusicLoop", 1.5f, 0);
    std::vector<float> volumes;
    // The fade takes 1.5 s, or 90 frames, so its last step is at index 89. The ten frames after it
    // show whether the volume then stays put.
    for (int frame = 0; frame < 100; ++frame) {
        t.frames(1);
        volumes.push_back(namedSound(rt, "MusicLoop")->volume());
    }
    return volumes;
}

TEST(SoundRegistry, TwoIdenticalFadesInOneFrameActAsOne) {
    const auto once = fadeCurve(1);
    // The whole curves are compared without tolerance, so a doubled fade may neither run faster
    // nor end elsewhere.
    EXPECT_EQ(fadeCurve(2), once);
    EXPECT_EQ(once[89], 0.0f);
    // One frame before the end the volume is 0.8 * (1 - (89/90)^3), about 0.026, so a fade that
    // ended a frame early would fail here.
    EXPECT_GT(once[88], 0.0f);
}

TEST(SoundRegistry, AFadedOutSoundPlaysOnSilentlyUntilMadeAudible) {
    TestRuntime t(addSoundRegistry);
    t.boot();
    Runtime& rt = *t.runtime;
    AudioSource& loop = *namedSound(rt, "MusicLoop");
    soundHandler::playSound(rt, "MusicLoop", 0);
    soundHandler::fadeSound(rt, "MusicLoop", 5, 0);
    // Runs three seconds past the end of the fade, to show that reaching volume 0 does not stop
    // the source and that its position keeps moving.
    t.runFor(8);
    EXPECT_EQ(loop.volume(), 0.0f);
    EXPECT_TRUE(loop.playing());
    soundHandler::setVolume(rt, "MusicLoop", 0.8f);
    EXPECT_EQ(loop.volume(), 0.8f);
    EXPECT_NEAR(loop.position(), 8.0f, 1e-3) << "audible again where it has got to";
}

TEST(SoundRegistry, FadeGoesOnThroughASceneChange) {
    TestRuntime t({{"A", addSoundRegistry}, {"B", addSoundRegistry}});
    t.boot("A");
    Runtime& rt = *t.runtime;
    AudioSource& round = *namedSound(rt, "MusicRound");
    soundHandler::playSound(rt, "MusicRound", 0);
    soundHandler::fadeSound(rt, "MusicRound", 1.5f, 0);
    t.runFor(0.5);
    // Scene B brings a registry of its own, with another MusicRound, but the fade has to stay with
    // the source it was started on.
    rt.loadScene(1);
    t.runFor(0.5);
    EXPECT_EQ(rt.activeSceneName(), "B");
    // About 1 s of the 1.5 s fade is over, so the volume must lie strictly between its two ends. A
    // fade dropped or finished by the load would fail here or at the end.
    EXPECT_GT(round.volume(), 0.0f);
    EXPECT_LT(round.volume(), 1.0f);
    t.runFor(0.5);
    EXPECT_EQ(round.volume(), 0.0f);
    EXPECT_EQ(namedSound(rt, "MusicRound"), &round);
}

TEST(SoundRegistry, YieldPlaySoundLogsWaitsAndPlaysUnlessStopped) {
    for (const bool stopEarly : {false, true}) {
        TestRuntime t([](Scene& s) {
            addSoundRegistry(s);
            s.createRoot("Host").addComponent<TaskHost>();
        });
        t.boot();
        Runtime& rt = *t.runtime;
        auto* host = rt.find("Host")->getComponent<TaskHost>();
        // Moves the clock to frame 1 before the task starts. The wait of 17.4 s is 1044 frames, so
        // the sound is due in frame 1045, at 17.417.
        t.frames(1);
        host->startTask(soundHandler::yieldPlaySound(rt, "MusicLoop", 0, 17.4f));
        // The message is there as soon as the task is started, before another frame has run.
        EXPECT_EQ(t.output.logTexts().back(), "yielding MusicLoop for 17.4 seconds.");
        // Ends in frame 1044, the last one before the sound is due.
        t.frames(1043);
        EXPECT_TRUE(soundEvents(t.output).empty());
        // Stopping the host's tasks during the wait drops the play that was still to come.
        if (stopEarly) host->stopAllTasks();
        t.frames(1);
        EXPECT_EQ(soundEvents(t.output),
                  stopEarly ? std::vector<std::string>{}
                            : std::vector<std::string>{"17.417 sound play MusicLoop 0"});
    }
}

TEST(SoundRegistry, YieldPlaySoundFormatsItsWaitAsAPlainNumber) {
    TestRuntime t([](Scene& s) {
        addSoundRegistry(s);
        s.createRoot("Host").addComponent<TaskHost>();
    });
    t.boot();
    auto* host = &t.component<TaskHost>("Host");
    // The waits are floats and have to be written as floats: 0.35f widened to a double would come
    // out as 0.3499999940395355.
    for (const float wait : {2.0f, 0.35f, 0.0f}) {
        host->startTask(soundHandler::yieldPlaySound(*t.runtime, "Sound_FX", 1, wait));
    }
    EXPECT_EQ(logsStartingWith(t.output, "yielding"),
              (std::vector<std::string>{"yielding Sound_FX for 2 seconds.",
                                        "yielding Sound_FX for 0.35 seconds.",
                                        "yielding Sound_FX for 0 seconds."}));
}

// A scene with a marker object and its own registry copy.
void markedScene(Scene& scene, const char* marker) {
    addSoundRegistry(scene);
    scene.createRoot(marker);
}

// Two scenes that differ only in their marker. The tests boot A themselves, which lets them look
// at the settings before the first scene exists.
struct RegistryAcrossScenes : ::testing::Test {
    TestRuntime t{{{"A", [](Scene& s) { markedScene(s, "in A"); }},
                   {"B", [](Scene& s) { markedScene(s, "in B"); }}}};
};

TEST_F(RegistryAcrossScenes, LaterCopiesVanishAndTheFirstSoundsPlayOn) {
    t.boot("A");
    Runtime& rt = *t.runtime;
    GameObject* registry = rt.findWithTag(kSoundHandlerTag);
    AudioSource* loop = namedSound(rt, "MusicLoop");
    soundHandler::playSound(rt, "MusicLoop", 0);
    for (int load = 0; load < 6; ++load) {
        // Load 0 goes to index 1, which is B, load 1 back to index 0, which is A, and so on. Even
        // loads therefore look for the marker of B.
        rt.loadScene(1 - load % 2);
        t.runFor(1);
        EXPECT_EQ(rt.findAllWithTag(kSoundHandlerTag), std::vector<GameObject*>{registry});
        // Still the five sounds of the first registry: a later copy must not leave its children
        // behind on it.
        EXPECT_EQ(registry->childCount(), 5u);
        EXPECT_NE(rt.find(load % 2 ? "in A" : "in B"), nullptr);
    }
    EXPECT_EQ(namedSound(rt, "MusicLoop"), loop);
    EXPECT_TRUE(loop->playing());
    EXPECT_NEAR(loop->position(), 6.0f, 1e-3);
    EXPECT_EQ(soundEvents(t.output), std::vector<std::string>{"0.000 sound play MusicLoop 0"});
    // Every operation still reaches the first registry's sounds.
    soundHandler::setVolume(rt, "MusicLoop", 0.3f);
    EXPECT_EQ(loop->volume(), 0.3f);
}

TEST_F(RegistryAcrossScenes, EachLoadWritesExactlyOneSceneLoadedLine) {
    t.boot("A");
    // Five loads beginning with B, after the boot of A, make six lines in turn. A registry copy
    // that logged the load as well would add to them.
    for (int load = 0; load < 5; ++load) {
        t.runtime->loadScene(load % 2 ? 0 : 1);
        t.frames(2);
    }
    EXPECT_EQ(logsStartingWith(t.output, "OnSceneLoaded"),
              (std::vector<std::string>{"OnSceneLoaded: A : Single", "OnSceneLoaded: B : Single",
                                        "OnSceneLoaded: A : Single", "OnSceneLoaded: B : Single",
                                        "OnSceneLoaded: A : Single", "OnSceneLoaded: B : Single"}));
}

TEST_F(RegistryAcrossScenes, ShowInfoIsWrittenOncePerRunByTheFirstRegistry) {
    EXPECT_FALSE(t.prefs.has(prefkeys::showInfo));
    t.boot("A");
    EXPECT_EQ(t.prefs.get(prefkeys::showInfo), 1);
    // Changed by hand after the first registry wrote 1, because a copy that wrote the setting
    // again would turn it back to 1.
    t.prefs.set(prefkeys::showInfo, 0);
    t.runtime->loadScene(1);
    t.frames(1);
    t.runtime->loadScene(0);
    t.frames(1);
    EXPECT_EQ(t.prefs.get(prefkeys::showInfo), 0);
}

}  // namespace
}  // namespace flagtable
