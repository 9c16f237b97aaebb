/*
 * Keeps the player count in step across the slider, the picture, the number label and the stored
 * preferences. Both the start and a slider change go through playerAmount, which settles the
 * count, adjusts the question toggles and writes the result back.
 */
#include "menu/options_scrollbar.h"

#include <cmath>

#include "platform/number_format.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr int kDefaultPlayers = 4;
constexpr int kFewestPlayers = 2;

}  // namespace

void options_scrollbar::start() {
    Preferences& prefs = runtime().prefs();
    prefs.set(prefkeys::miniGame, 1);
    const int count =
        prefs.has(prefkeys::playerAmount) ? prefs.get(prefkeys::playerAmount) : kDefaultPlayers;
    playerAmount(count);
    if (mainSlider) mainSlider->setValue(static_cast<float>(count));
}

void options_scrollbar::ValueChangeCheck() {
    if (!mainSlider) return;
    const float sliderValue = mainSlider->value();
    runtime().log("players: " + formatNumber(sliderValue));
    // Halves go to the even neighbour.
    playerAmount(static_cast<int>(std::nearbyint(sliderValue)));
}

void options_scrollbar::playerAmount(int value) {
    Preferences& prefs = runtime().prefs();
    int count = value;
    if (value >= 2 && value <= 4) {
        if (useCapitalObj) useCapitalObj->setActive(true);
        if (capitalCheckbox) capitalCheckbox->setActive(true);
    } else {
        if (Toggle* capital = useCapitalObj ? useCapitalObj->getComponent<Toggle>() : nullptr)
            capital->setIsOn(false);
        if (useCapitalObj) useCapitalObj->setActive(false);
        if (capitalCheckbox) capitalCheckbox->setActive(false);
        // Written here directly, so the preference ends at 0 even when no capital toggle is set.
        prefs.set(prefkeys::useCapital, 0);
        Toggle* country = useCountryObj ? useCountryObj->getComponent<Toggle>() : nullptr;
        // With capital questions off, flag questions have to be on; a toggle that is already on is
        // left alone, and so is its preference.
        if (country && !country->isOn()) {
            country->setIsOn(true);
            prefs.set(prefkeys::useCountry, 1);
        }
        // 5 stays 5 and whatever else reaches this branch becomes 6, so count ends within 2 to 6
        // and entry within 0 to 4.
        count = value == 5 ? 5 : 6;
    }
    const auto entry = static_cast<std::size_t>(count - kFewestPlayers);
    if (peopleImg && entry < people.size()) peopleImg->mesh = people[entry];
    players = count;
    prefs.set(prefkeys::playerAmount, count);
    if (num) num->text = std::to_string(count);
}

}  // namespace flagtable
