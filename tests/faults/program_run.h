#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace flagtable::testing {

struct ProgramRun {
    std::string output;  // standard output and error, interleaved
    int status = -1;     // the exit status: 124 when out of time, 128 + N after signal N
};

// Runs a shell command to its end, or for `limitSeconds` at most.
inline ProgramRun runProgram(const std::string& command, int limitSeconds = 120) {
    ProgramRun run;
    const std::string bounded = "timeout -k 5 " + std::to_string(limitSeconds) + " " + command;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((bounded + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) run.output += buffer.data();
    const int status = pclose(pipe.release());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace flagtable::testing
