#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/headless/runner.h"
#include "scenes/scene_table.h"
#if FLAGTABLE_HAS_SDL
#include "platform/sdl/desktop_app.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << flagtable::runnerUsage();
#if FLAGTABLE_HAS_SDL
        std::cout << flagtable::desktopUsage();
#endif
        return 0;
    }
    if (!args.empty() && args[0] == "--headless") {
        args.erase(args.begin());
    } else {
#if FLAGTABLE_HAS_SDL
        return flagtable::runDesktop(args, flagtable::buildSceneTable(), std::cout, std::cerr);
#else
        std::cerr << "flagtable: this build has no desktop window; running headless.\n";
#endif
    }
    auto parsed = flagtable::parseRunnerOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "flagtable: " << *error << '\n' << flagtable::runnerUsage();
        return 2;
    }
    return flagtable::runHeadless(std::get<flagtable::RunnerOptions>(parsed),
                                  flagtable::buildSceneTable(), std::cout, std::cerr);
}
