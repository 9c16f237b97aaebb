#include "minigame/ScoreManager.h"

#include <algorithm>

namespace flagtable {

void ScoreManager::addScore() {
    ++score;
    for (GameObject* marker : scoreObjects) marker->setActive(false);
    // Presses after a win may pass the number of markers; the row stays full.
    const auto shown = std::min(scoreObjects.size(), static_cast<std::size_t>(std::max(score, 0)));
    for (std::size_t i = 0; i < shown; ++i) scoreObjects[i]->setActive(true);
}

void ScoreManager::resetScore() {
    score = 0;
    for (GameObject* marker : scoreObjects) marker->setActive(false);
}

}  // namespace flagtable
