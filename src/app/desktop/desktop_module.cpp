// The entry points of the desktop module (desktop_module.h).
#include "app/desktop/desktop_module.h"

#include <type_traits>

#include "platform/sdl/desktop_app.h"
#include "scenes/scene_table.h"

extern "C" __attribute__((visibility("default"))) int flagtable_run_desktop(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return flagtable::runDesktop(args, flagtable::buildSceneTable(), out, err);
}

extern "C" __attribute__((visibility("default"))) const char* flagtable_desktop_usage() {
    // Static because the caller gets a bare pointer into the string; a local one would be gone on
    // return.
    static const std::string usage = flagtable::desktopUsage();
    return usage.c_str();
}

// The program casts a symbol found by name, where no compiler can compare signatures, so a
// mismatch has to stop the build here.
static_assert(std::is_same_v<decltype(&flagtable_run_desktop), flagtable::RunDesktopFunction>);
static_assert(std::is_same_v<decltype(&flagtable_desktop_usage), flagtable::DesktopUsageFunction>);
