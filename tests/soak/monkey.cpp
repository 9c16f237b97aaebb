/*
 * Turns one seeded generator into input for the app, one act per frame at most. beforeFrame draws
 * the act and gives taps and resizes to the backend; inInputPhase carries out the acts on
 * controls, choosing among the objects present at that moment. planned_ carries the draw from the
 * first call to the second, so they must run in that order. All random choices share random_, so
 * adding, dropping or reordering a draw changes everything after it for the same seed.
 */
#include "soak/monkey.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/ui.h"

namespace flagtable::soak {
namespace {

// Out of 1000 frames; the rest do nothing. At 30 fps about six actions a second.
constexpr int kTapPerMille = 80;
// The shares are used up one after another in draw, so their sum, now 180, must stay within 1000.
constexpr int kClickPerMille = 45;
constexpr int kTogglePerMille = 20;
constexpr int kSliderPerMille = 20;
constexpr int kLanguagePerMille = 10;
constexpr int kSceneChangePerMille = 4;
constexpr int kResizePerMille = 1;

constexpr std::array<ScreenSize, 5> kScreens = {ScreenSize{1280, 720}, ScreenSize{844, 390},
                                                ScreenSize{390, 844}, ScreenSize{1024, 768},
                                                ScreenSize{2560, 1080}};

// The controls that leave the scene: pressed only by a scene change.
bool leavesScene(const GameObject& control) {
    static constexpr std::array<std::string_view, 4> kNames = {"Play Button", "Back Button",
                                                               "Exit Globe", "Exit Menu"};
    for (std::string_view name : kNames) {
        if (control.name() == name) return true;
    }
    return false;
}

bool operable(const Runtime& runtime, const Selectable& control) {
    return runtime.eventGateOpen() && control.isActiveAndEnabled() && control.isInteractable();
}

}  // namespace

Monkey::Act Monkey::draw() {
    int roll = std::uniform_int_distribution<int>(0, 999)(random_);
    const std::array<std::pair<int, Act>, 7> acts = {{{kTapPerMille, Act::Tap},
                                                      {kClickPerMille, Act::Click},
                                                      {kTogglePerMille, Act::Toggle},
                                                      {kSliderPerMille, Act::Slider},
                                                      {kLanguagePerMille, Act::Language},
                                                      {kSceneChangePerMille, Act::SceneChange},
                                                      {kResizePerMille, Act::Resize}}};
    // Each share takes its slice off the roll: 100 is past the 80 for taps, becomes 20 and falls
    // within the 45 for clicks. Rolls of 180 and up outlast the table and do nothing.
    for (const auto& [share, act] : acts) {
        if (roll < share) return act;
        roll -= share;
    }
    return Act::None;
}

void Monkey::beforeFrame(HeadlessBackend& backend) {
    planned_ = draw();
    const ScreenSize screen = backend.screenSize();
    if (planned_ == Act::Tap) {
        // Braces fix the order of the draws, x before y, so the stream does not hang on how the
        // compiler orders arguments.
        backend.queueTap({std::uniform_real_distribution<float>(0, screen.width)(random_),
                          std::uniform_real_distribution<float>(0, screen.height)(random_)});
        ++counts_.taps;
    } else if (planned_ == Act::Resize) {
        backend.resizeScreen(
            kScreens[std::uniform_int_distribution<std::size_t>(0, kScreens.size() - 1)(random_)]);
        ++counts_.resizes;
    }
}

void Monkey::inInputPhase(Runtime& runtime) {
    // Taps and resizes already went to the backend in beforeFrame. When no control fits, the act
    // is dropped without being counted.
    if (planned_ == Act::None || planned_ == Act::Tap || planned_ == Act::Resize) return;
    if (GameObject* control = pick(runtime, planned_)) operate(runtime, *control, planned_);
}

GameObject* Monkey::pick(Runtime& runtime, Act act) {
    std::vector<GameObject*> candidates;
    runtime.forEachObject([&](GameObject& object) {
        const auto* control = object.getComponent<Selectable>();
        if (!control || !operable(runtime, *control)) return;
        const bool fits = [&] {
            switch (act) {
                case Act::Toggle:
                    return dynamic_cast<const Toggle*>(control) != nullptr;
                case Act::Slider:
                    return dynamic_cast<const Slider*>(control) != nullptr;
                case Act::Language:
                    return object.name() == "Language Button";
                case Act::SceneChange:
                    return leavesScene(object);
                default:
                    // Ordinary clicks may land on toggles, sliders and the language button too, as
                    // only the scene-leaving controls are kept out.
                    return !leavesScene(object);
            }
        }();
        if (fits) candidates.push_back(&object);
    });
    // Without this the upper bound below, size() - 1, would wrap around to a huge index.
    if (candidates.empty()) return nullptr;
    return candidates[std::uniform_int_distribution<std::size_t>(0,
                                                                 candidates.size() - 1)(random_)];
}

float Monkey::sliderValue(float min, float max) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random_);
    const float span = max - min;
    // Half the values lie in range, three in ten are drawn from two spans beyond either end, and
    // the rest are odd ones. For a slider from 0 to 1 the wide draw runs from -2 to 3, so it can
    // still land in range.
    if (kind < 5) return std::uniform_real_distribution<float>(min, max)(random_);
    if (kind < 8)
        return std::uniform_real_distribution<float>(min - 2 * span, max + 2 * span)(random_);
    constexpr std::array<float, 5> kOdd = {std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    return kOdd[std::uniform_int_distribution<std::size_t>(0, kOdd.size() - 1)(random_)];
}

void Monkey::operate(Runtime& runtime, GameObject& control, Act act) {
    ScriptAction action;
    action.object = control.path();
    action.line = 1;
    switch (act) {
        case Act::Toggle:
            action.kind = ScriptAction::Kind::Toggle;
            // Drawn without looking at the toggle's current state.
            action.on = chance(0.5);
            ++counts_.toggles;
            break;
        case Act::Slider: {
            // Not null here: for this act, pick returns only objects whose Selectable is a Slider.
            const auto* slider = control.getComponent<Slider>();
            action.kind = ScriptAction::Kind::Slider;
            action.value = sliderValue(slider->minValue, slider->maxValue);
            ++counts_.sliderMoves;
            break;
        }
        default:
            action.kind = ScriptAction::Kind::Click;
            // All three branches name a counter of the same type, so the increment reaches the
            // chosen counter itself and not a copy.
            ++(act == Act::Language      ? counts_.languagePresses
               : act == Act::SceneChange ? counts_.sceneChanges
                                         : counts_.clicks);
            break;
    }
    // A non-empty answer means the action was turned down. It was already counted under its kind,
    // so refused overlaps the other counters and must not be added to them.
    if (!applyScriptAction(runtime, action).empty()) ++counts_.refused;
}

}  // namespace flagtable::soak
