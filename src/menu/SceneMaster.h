#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// Scene flow and the screen cover. So far: the game texts of a scene other
// than the menu at its start, and the two calls the globe round makes, which
// only say what they were asked.
class SceneMaster : public Behaviour {
public:
    void fadeFunction(bool fadeIn);
    void BUTTON_LoadScene(int sceneIndex);

protected:
    void start() override;
};

}  // namespace flagtable
