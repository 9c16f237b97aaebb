#pragma once

#include <vector>

#include "platform/scene_object.h"

namespace flagtable {

// One player's points, shown as the first `score` markers.
class ScoreManager : public Behaviour {
  public:
    std::vector<GameObject*> scoreObjects;
    int score = 0;

    void addScore();
    void resetScore();
};

}  // namespace flagtable
