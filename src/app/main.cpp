/*
 * Picks between the desktop window and the headless runner by the first argument. Unless that is
 * --headless, a build with the desktop module tries it first and returns its exit code; if its
 * entry point cannot be had, the same arguments go on to the headless runner. Options the runner
 * cannot parse print its usage and end with 2.
 */
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/headless/runner.h"
#include "scenes/scene_table.h"
#if FLAGTABLE_HAS_DESKTOP
#include "app/desktop/desktop_module.h"
#include "platform/posix/program_module.h"

namespace {

// Loaded only for a window, so that a headless run loads no media library.
template <typename Function>
Function desktopEntry(const char* symbol, std::string& error) {
    // The cast checks nothing: symbol must name a function of exactly the type Function.
    return reinterpret_cast<Function>(flagtable::moduleSymbol(
        flagtable::kDesktopModuleFile, "FLAGTABLE_DESKTOP_MODULE", symbol, error));
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << flagtable::runnerUsage();
#if FLAGTABLE_HAS_DESKTOP
        std::string error;
        // A module that does not load only shortens the help; the error is dropped and the exit
        // code stays 0.
        if (auto usage = desktopEntry<flagtable::DesktopUsageFunction>(
                flagtable::kDesktopUsageSymbol, error))
            std::cout << usage();
#endif
        return 0;
    }
    if (!args.empty() && args[0] == "--headless") {
        // parseRunnerOptions gets only what follows the flag.
        args.erase(args.begin());
    } else {
#if FLAGTABLE_HAS_DESKTOP
        std::string error;
        if (auto run =
                desktopEntry<flagtable::RunDesktopFunction>(flagtable::kRunDesktopSymbol, error))
            return run(args, std::cout, std::cerr);
        std::cerr << "flagtable: no desktop window (" << error << "); running headless.\n";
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
