/*
 * Plays whole stretches of a game in simulated time and compares the logged sound events with the
 * sequence and times expected from soundPlayer. Game boots one of three small scenes and gives
 * access to the runtime, the sequencer and a host object; a test then calls the sequencer as the
 * game would, lets time run, and reads the events back. The delays that recur are 0.1 s before the
 * start music, 17.4 s from there to the loop, 5 s from the end-of-play fade to the time-up effect,
 * and 2 s from fadeRound() to a new start music.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "audio/sound_test_support.h"
#include "scenes/sound_registry.h"

namespace flagtable {
namespace {

using testing::logsStartingWith;
using testing::namedSound;
using testing::soundEvents;
using testing::TaskHost;
using testing::TestRuntime;

using Lines = std::vector<std::string>;

// Scene numbers are positions in the list gameScenes() returns, so reordering that list changes
// what they mean. Number 1, used directly below, is "Velmora".
constexpr int kMenu = 0;
constexpr int kMiniGame = 2;

// Stands in for the menu's scene start: drops what the sequencer had pending
// and starts the start music on itself.
class MenuStart : public Behaviour {
  protected:
    void start() override {
        soundPlayer* player = soundPlayer::find(runtime());
        player->stopAllFades();
        // The task belongs to this object and not to the sequencer, so it ends with the scene if
        // the scene goes during the 0.1 s wait.
        startTask(player->startGameMusic());
    }
};

// The three scenes by name, each with its registry copy and a task host that
// stands for the scene's controller; the menu starts its music only when asked.
std::vector<std::pair<std::string, TestRuntime::Builder>> gameScenes(bool menuStartsMusic) {
    const auto scene = [](bool withMenuStart) {
        // The flag is captured by value because the builder outlives the call that made it.
        return [withMenuStart](Scene& s) {
            addSoundRegistry(s);
            GameObject& host = s.createRoot("Host");
            host.addComponent<TaskHost>();
            if (withMenuStart) host.addComponent<MenuStart>();
        };
    };
    return {
        {"Menu", scene(menuStartsMusic)}, {"Velmora", scene(false)}, {"Mini_Peli", scene(false)}};
}

// A run started in the globe scene, without the menu's music.
struct Game {
    explicit Game(const std::string& first = "Velmora", bool menuStartsMusic = false)
        : t(gameScenes(menuStartsMusic)) {
        t.boot(first);
        player = soundPlayer::find(rt);
    }
    TaskHost& host() { return *rt.find("Host")->getComponent<TaskHost>(); }
    // fade() once in each of that many frames, as the last seconds of play time call it.
    void fadeEveryFrame(int frameCount) {
        for (int i = 0; i < frameCount; ++i) {
            player->fade();
            t.frames(1);
        }
    }
    Lines events(double from = 0) const { return soundEvents(t.output, from); }
    AudioSource& sound(std::string_view name) { return *namedSound(rt, name); }

    // Declared before rt, which is bound to the runtime inside it; members are initialised in this
    // order. player stays null until the constructor has booted the first scene.
    TestRuntime t;
    Runtime& rt = *t.runtime;
    soundPlayer* player = nullptr;
};

TEST(MusicOfAGame, StartLoopFadeTimeUpRoundAndStartAgainInOrderAndOnTime) {
    Game g("Menu", true);
    TestRuntime& t = g.t;
    Runtime& rt = g.rt;
    t.runFor(20);
    // The start music was begun in the menu, yet the sequence carries on in the next scene, where
    // the loop is faded.
    rt.loadScene(1);
    t.runFor(5);
    // The last 5 s of a play period.
    soundPlayer* player = soundPlayer::find(rt);
    // 300 frames are 5 s at 60 frames a second. The fade call is repeated in each of them, but the
    // expected list holds a single fade at 25 s.
    for (int frame = 0; frame < 300; ++frame) {
        player->fade();
        t.frames(1);
    }
    t.runFor(2);
    player->actionMusic();  // a reveal begins
    t.runFor(30);
    player->fadeRound();  // its fifth stage
    // This call starts a fade as well, which is why the expected list has the same MusicRound line
    // twice at 62 s.
    player->fadeRoundOnly();
    t.runFor(20.5);
    // The next play period fades again.
    player->fade();
    t.runFor(5);

    // The times follow from the calls: 0.117 + 17.4 = 17.517 for the loop, 25 + 5 = 30 for the
    // effect, 62 + 2 + 0.1 = 64.1 for the returning start music and 64.1 + 17.4 = 81.5 for its
    // loop. The first value is 0.117 and not 0.100 because the menu's own start adds one frame.
    EXPECT_EQ(soundEvents(t.output),
              (Lines{
                  "0.117 sound stop MusicLoop",         "0.117 sound volume MusicStart 0.8",
                  "0.117 sound volume MusicLoop 0.8",   "0.117 sound play MusicStart 0",
                  "17.517 sound play MusicLoop 0",      "25.000 sound fade MusicLoop 5 0",
                  "30.000 sound volume Sound_FX 1",     "30.000 sound play Sound_FX 0",
                  "32.000 sound stop MusicStart",       "32.000 sound stop MusicLoop",
                  "32.000 sound volume MusicRound 0.5", "32.000 sound play MusicRound 0",
                  "62.000 sound fade MusicRound 1.5 0", "62.000 sound fade MusicRound 1.5 0",
                  "64.100 sound stop MusicLoop",        "64.100 sound volume MusicStart 0.8",
                  "64.100 sound volume MusicLoop 0.8",  "64.100 sound play MusicStart 0",
                  "81.500 sound play MusicLoop 0",      "82.500 sound fade MusicLoop 5 0",
                  "87.500 sound volume Sound_FX 1",     "87.500 sound play Sound_FX 0",
              }));
    EXPECT_EQ(
        logsStartingWith(t.output, "yielding"),
        (Lines{"yielding MusicLoop for 17.4 seconds.", "yielding MusicLoop for 17.4 seconds."}));
    EXPECT_EQ(namedSound(rt, "MusicRound")->volume(), 0.0f);
    EXPECT_TRUE(namedSound(rt, "MusicRound")->playing()) << "faded, not stopped";
}

// Matches only the end of a line, so the time stamp in front does not matter: "fade MusicLoop 5 0"
// fits "25.000 sound fade MusicLoop 5 0".
int count(const Lines& lines, std::string_view ending) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& l) { return l.ends_with(ending); }));
}

// Repeated fade calls within one period must act once, and either a reveal's end or a new start
// music must let the next period fade again. Counts of 1 and then 2 show both.
TEST(Sequencer, EndOfPlayFadeActsOncePerPlayPeriod) {
    struct Case {
        const char* nextPeriod;
        std::function<void(Game&)> begin;
    };
    const Case cases[] = {
        {"after a reveal", [](Game& g) { g.player->fadeRound(); }},
        {"after a new start music",
         [](Game& g) { g.host().startTask(g.player->startGameMusic()); }},
    };
    for (const Case& c : cases) {
        Game g;
        g.fadeEveryFrame(300);
        EXPECT_EQ(count(g.events(), "fade MusicLoop 5 0"), 1) << c.nextPeriod;
        g.t.runFor(1);
        EXPECT_EQ(count(g.events(), "play Sound_FX 0"), 1) << c.nextPeriod;
        c.begin(g);
        // Long enough for either beginning to finish: after a reveal the start music returns at
        // 2.1 s, otherwise it begins after 0.1 s.
        g.t.runFor(3);
        g.fadeEveryFrame(300);
        g.t.runFor(1);
        EXPECT_EQ(count(g.events(), "fade MusicLoop 5 0"), 2) << c.nextPeriod;
        EXPECT_EQ(count(g.events(), "play Sound_FX 0"), 2) << c.nextPeriod;
    }
}

TEST(Sequencer, TimeUpEffectIsNotPlayedInTheMenu) {
    for (const int scene : {kMenu, kMiniGame}) {
        // This Game is built without the menu's own music, so no MenuStart calls stopAllFades()
        // here. The missing effect in the menu is thus the sequencer's doing, not a cancelled
        // task.
        Game g;
        g.player->fade();
        g.t.runFor(2);
        g.rt.loadScene(scene);
        // Brings the clock to 6 s, past the 5 s at which the effect is due.
        g.t.runFor(4);
        const Lines faded = {"0.000 sound fade MusicLoop 5 0"};
        const Lines fadedThenTimeUp = {"0.000 sound fade MusicLoop 5 0",
                                       "5.000 sound volume Sound_FX 1",
                                       "5.000 sound play Sound_FX 0"};
        EXPECT_EQ(g.events(), scene == kMenu ? faded : fadedThenTimeUp);
    }
}

TEST(Sequencer, StopAllFadesCancelsWhatIsPendingButNotARunningFade) {
    struct Case {
        const char* what;
        std::function<void(Game&)> begin;
        double stopAfter;
        const char* faded;  // the sound whose fade goes on, or null
    };
    // Each stop comes 0.1 s before the awaited event: 1.9 of 2 s, 17.4 of 17.5 s and 4.9 of 5 s.
    // In the last case the 5 s fade still has 0.1 s to run, and it must finish.
    const Case cases[] = {
        {"the start music's return after a reveal",
         [](Game& g) {
             soundHandler::playSound(g.rt, "MusicRound", 0);
             g.player->fadeRound();
         },
         1.9, "MusicRound"},
        {"the loop music of a start music run by another object",
         [](Game& g) { g.host().startTask(g.player->startGameMusic()); }, 17.4, nullptr},
        {"a waiting time-up effect",
         [](Game& g) {
             soundHandler::playSound(g.rt, "MusicLoop", 0);
             g.player->fade();
         },
         4.9, "MusicLoop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.begin(g);
        g.t.runFor(c.stopAfter);
        const double stoppedAt = g.t.now();
        g.player->stopAllFades();
        g.t.runFor(30);
        // Counting starts 1 ms after the stop, so what had been logged by then is left out.
        const Lines after = g.events(stoppedAt + 1e-3);
        EXPECT_EQ(count(after, "play MusicStart 0"), 0);
        EXPECT_EQ(count(after, "play MusicLoop 0"), 0);
        EXPECT_EQ(count(after, "play Sound_FX 0"), 0);
        if (c.faded) {
            EXPECT_EQ(g.sound(c.faded).volume(), 0.0f) << "the fade ran to its end";
        }
        // Silence alone could hide a task that is still waiting, so the sequencer must also have
        // none left.
        EXPECT_EQ(g.player->runningTaskCount(), 0u);
    }
}

// A switched-off sound is still played, at volume 0, so the order and times of the events are the
// same in all four cases. A switch that was never stored gives the defaults 0.8, 0.5 and 1.
TEST(Sequencer, VolumesComeFromTheSwitchesAndMutedMusicKeepsItsTiming) {
    struct Case {
        const char* switches;
        std::optional<float> music, round, effects;  // stored values; none: never stored
        const char* musicVolume;
        const char* roundVolume;
        const char* effectVolume;
    };
    const Case cases[] = {
        {"fresh install", {}, {}, {}, "0.8", "0.5", "1"},
        {"both on", 0.8f, 0.5f, 1.0f, "0.8", "0.5", "1"},
        {"both off", 0.0f, 0.0f, 0.0f, "0", "0", "0"},
        {"music off", 0.0f, 0.0f, 1.0f, "0", "0", "1"},
    };
    for (const Case& c : cases) {
        Game g;
        // Asks whether a value is present, not whether it is non-zero; a stored 0 must reach the
        // preferences, as it differs from nothing stored.
        if (c.music) g.t.prefs.set(prefkeys::volumeMusicLoopAndStart, *c.music);
        if (c.round) g.t.prefs.set(prefkeys::volumeMusicRound, *c.round);
        if (c.effects) g.t.prefs.set(prefkeys::volumeSFX, *c.effects);
        g.host().startTask(g.player->startGameMusic());
        // 0.1 + 17.4 s: the loop starts in this run, and the fade called next carries the same
        // time but is logged after it.
        g.t.runFor(17.5);
        g.player->fade();
        g.t.runFor(5);
        g.player->actionMusic();
        const std::string m = c.musicVolume, r = c.roundVolume, e = c.effectVolume;
        EXPECT_EQ(g.events(),
                  (Lines{"0.100 sound stop MusicLoop", "0.100 sound volume MusicStart " + m,
                         "0.100 sound volume MusicLoop " + m, "0.100 sound play MusicStart 0",
                         "17.500 sound play MusicLoop 0", "17.500 sound fade MusicLoop 5 0",
                         "22.500 sound volume Sound_FX " + e, "22.500 sound play Sound_FX 0",
                         "22.500 sound stop MusicStart", "22.500 sound stop MusicLoop",
                         "22.500 sound volume MusicRound " + r, "22.500 sound play MusicRound 0"}))
            << c.switches;
    }
}

TEST(Sequencer, StartMusicKeepsTheVolumeReadBeforeItsWait) {
    Game g;
    g.t.prefs.set(prefkeys::volumeMusicLoopAndStart, 0.0f);
    g.host().startTask(g.player->startGameMusic());
    // Three frames are 0.05 s, half of the 0.1 s wait, so the new value is stored before the music
    // starts but after its volume was read.
    g.t.frames(3);
    g.t.prefs.set(prefkeys::volumeMusicLoopAndStart, 0.8f);  // music switched on meanwhile
    g.t.runFor(0.1);
    EXPECT_EQ(g.sound("MusicStart").volume(), 0.0f);
    EXPECT_EQ(g.sound("MusicLoop").volume(), 0.0f);
    EXPECT_TRUE(g.sound("MusicStart").playing());
}

TEST(Sequencer, EndOfPlayFadeDuringTheStartMusicSilencesOnlyTheLoop) {
    Game g;
    g.host().startTask(g.player->startGameMusic());
    g.t.runFor(6);
    g.player->fade();
    // The clock reaches 17.5 s, when the loop comes in. Its volume was set along with the start
    // music at 0.1 s and is not set again, so the fade that ended at 11 s still holds.
    g.t.runFor(11.5);
    AudioSource& start = g.sound("MusicStart");
    AudioSource& loop = g.sound("MusicLoop");
    EXPECT_EQ(g.events(5.9).back(), "17.500 sound play MusicLoop 0");
    EXPECT_TRUE(loop.playing());
    EXPECT_EQ(loop.volume(), 0.0f) << "comes at the volume the fade reached";
    EXPECT_EQ(start.volume(), 0.8f);
    g.player->actionMusic();
    EXPECT_FALSE(start.playing());
}

TEST(Sequencer, ActionMusicRestartsTheRoundMusic) {
    Game g;
    g.player->actionMusic();
    g.t.runFor(3);
    EXPECT_NEAR(g.sound("MusicRound").position(), 3.0f, 1e-3);
    g.player->actionMusic();
    // No time passes after the second call, so the position is back at 0 exactly; had the clip
    // merely gone on, it would still be 3.
    EXPECT_EQ(g.sound("MusicRound").position(), 0.0f);
    EXPECT_TRUE(g.sound("MusicRound").playing());
    EXPECT_EQ(count(g.events(), "play MusicRound 0"), 2);
}

TEST(Sequencer, StartMusicOnAnObjectThatGoesAway) {
    // Gone during the 0.1 s wait: nothing starts.
    {
        Game g;
        g.host().startTask(g.player->startGameMusic());
        // Loading another scene removes the host and the waiting task with it, so not even the
        // first stop or volume event appears.
        g.rt.loadScene(kMiniGame);
        g.t.runFor(20);
        EXPECT_EQ(g.events(), Lines{});
        EXPECT_TRUE(logsStartingWith(g.t.output, "yielding").empty());
    }
    // Gone after it: the loop music, a task of the sequencer, still comes.
    {
        Game g;
        g.host().startTask(g.player->startGameMusic());
        // Just enough for the wait to end. By then the loop's start has been handed to the
        // sequencer, which outlives the scene, and it comes at 0.1 + 17.4 = 17.5 s.
        g.t.runFor(0.1);
        g.rt.loadScene(kMiniGame);
        g.t.runFor(20);
        EXPECT_EQ(g.events().back(), "17.500 sound play MusicLoop 0");
    }
}

TEST(Sequencer, OnlyTheLatestRevealEndBringsTheStartMusicBack) {
    Game g;
    g.player->fadeRound();
    g.t.runFor(1);
    g.player->fadeRound();
    g.t.runFor(3);
    EXPECT_EQ(count(g.events(), "play MusicStart 0"), 1) << "the first doStart cancels the second";
    EXPECT_EQ(g.events().back(), "2.100 sound play MusicStart 0");
    EXPECT_TRUE(logsStartingWith(g.t.output, "No operation").empty());
}

}  // namespace
}  // namespace flagtable
