#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/geometry.h"

namespace flagtable {
class GameObject;
class HeadlessBackend;
class Runtime;
}  // namespace flagtable

namespace flagtable::soak {

// A seeded stream of what restless hands do to the app: taps anywhere, clicks
// on the controls that take them (buttons, toggles, the language button),
// toggles and slider moves through the runner's script actions (slider values
// in range, out of it and not numbers at all), turns of the screen and, now
// and then, a scene change (play, back, the quiz's exits).
class Monkey {
  public:
    struct Counts {
        std::uint64_t taps = 0;
        std::uint64_t clicks = 0;
        std::uint64_t toggles = 0;
        std::uint64_t sliderMoves = 0;
        std::uint64_t languagePresses = 0;
        std::uint64_t sceneChanges = 0;
        std::uint64_t resizes = 0;
        std::uint64_t refused = 0;  // script actions the app turned down
    };

    explicit Monkey(std::uint64_t seed) : random_(seed) {}

    // Before a frame: maybe a tap or a new screen size, which the frame takes in.
    void beforeFrame(HeadlessBackend& backend);
    // In the frame's input phase, as the runner's script does: the planned control action.
    void inInputPhase(Runtime& runtime);
    const Counts& counts() const { return counts_; }

  private:
    enum class Act { None, Tap, Click, Toggle, Slider, Language, SceneChange, Resize };

    Act draw();
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    float sliderValue(float min, float max);
    // One of the operable controls the test picks, at random; none when there is none.
    GameObject* pick(Runtime& runtime, Act act);
    void operate(Runtime& runtime, GameObject& control, Act act);

    std::mt19937_64 random_;
    Act planned_ = Act::None;
    Counts counts_;
};

}  // namespace flagtable::soak
