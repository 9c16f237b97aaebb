/*
 * Calls the layout callback on waking and again on screen changes; without one it does nothing.
 */
#include "menu/menuArrangement.h"

#include "platform/runtime.h"

namespace flagtable {

void menuArrangement::awake() {
    if (!arrange) return;
    screenChanged_ = runtime().onScreenChanged([this](ScreenSize screen) { arrange(screen); });
    arrange(runtime().screen());
}

}  // namespace flagtable
