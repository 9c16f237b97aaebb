#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace flagtable::testing {

struct ProgramRun {
    std::string output;  // standard output and error, interleaved
    int status = -1;     // the exit status, or 128 + the signal that ended it
};

// Runs a shell command to its end.
inline ProgramRun runProgram(const std::string& command) {
    ProgramRun run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) run.output += buffer.data();
    const int status = pclose(pipe.release());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace flagtable::testing
