/*
 * Switches the event system off, waits the given seconds in a task and switches it on again.
 */
#include "globe/inputLimiter.h"

namespace flagtable {

void inputLimiter::toggleInput(float disableTime) { startTask(waitThis(disableTime)); }

Task inputLimiter::waitThis(float timeWait) {
    m_EventSystem->setEnabled(false);
    co_await seconds(timeWait);
    m_EventSystem->setEnabled(true);
}

}  // namespace flagtable
