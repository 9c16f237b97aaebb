#pragma once

#include "platform/scene_object.h"
#include "platform/ui.h"

namespace flagtable {

// Shuts the event gate for a while so that controls ignore taps while a step
// settles. Overlapping shut-downs do not count one another: each reopens the
// gate at its own end.
class inputLimiter : public Behaviour {
public:
    EventSystem* m_EventSystem = nullptr;
    GameObject* m_rotate = nullptr;

    void toggleInput(float disableTime);
    Task waitThis(float timeWait);
};

}  // namespace flagtable
