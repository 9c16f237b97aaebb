#pragma once

#include "platform/scene_object.h"

namespace flagtable {

// Scene flow and the screen cover. Only the two calls the globe round makes
// exist so far, and they only say what they were asked.
class SceneMaster : public Behaviour {
public:
    void fadeFunction(bool fadeIn);
    void BUTTON_LoadScene(int sceneIndex);
};

}  // namespace flagtable
