#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/file_preferences_store.h"
#include "platform/preferences.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// FLAGTABLE_FAULT_RUNS sets a longer run (such as 200).
int faultRuns(int fallback) {
    const char* runs = std::getenv("FLAGTABLE_FAULT_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : fallback;
}

// A whole settings text can be told from a part: each save stores its number,
// a check value derived from it and a padding of a length that depends on it.
std::string checkFor(int n) {
    return std::to_string(n * 7919 + 13);
}
std::string paddingFor(int n) {
    return std::string(1000 + n % 3000, static_cast<char>('a' + n % 26));
}

// The child: saves ever newer settings, as fast as it can, until killed. It
// says on `ready` when its first save is done.
[[noreturn]] void saveUntilKilled(const fs::path& file, int ready) {
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), {});
    for (int n = prefs.getInt("save") + 1;; ++n) {
        prefs.setInt("save", n);
        prefs.setString("check", checkFor(n));
        prefs.setString("padding", paddingFor(n));
        if (!prefs.flush()) ::_exit(3);
        if (ready >= 0) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(4);
            ::close(ready);
            ready = -1;
        }
    }
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Kills the child with SIGKILL after a random pause; false when it had ended by itself.
bool killAfter(pid_t child, std::chrono::microseconds pause) {
    // Not a timing assertion: the pause only chooses where in its saves the kill lands.
    std::this_thread::sleep_for(pause);
    ::kill(child, SIGKILL);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

struct KillFolder : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("flagtable-kill-" + std::to_string(::getpid()));
    fs::path file = folder / FilePreferencesStore::kFileName;
    std::mt19937 random{std::random_device{}()};
    std::vector<std::string> logs;

    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
    std::chrono::microseconds randomPause(int most) {
        return std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(random));
    }
    // The settings as the next start reads them; a damaged file would be logged.
    std::unique_ptr<Preferences> reread() {
        logs.clear();
        return std::make_unique<Preferences>(
            std::make_unique<FilePreferencesStore>(file),
            [this](std::string_view line) { logs.emplace_back(line); });
    }
};

// A real SIGKILL at a random moment of a process saving its settings in a loop:
// what is left is always some whole save, never less than the one before it.
TEST_F(KillFolder, AKilledSaveLeavesTheOldOrTheNewSettingsWhole) {
    const int runs = faultRuns(30);
    int last = 0;
    int midSave = 0;
    for (int run = 0; run < runs; ++run) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveUntilKilled(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        pollfd ready{pipeEnds[0], POLLIN, 0};
        const bool started = ::poll(&ready, 1, 10000) == 1;
        ::close(pipeEnds[0]);
        ASSERT_TRUE(killAfter(child, randomPause(4000))) << "run " << run << ": it ended itself";
        ASSERT_TRUE(started) << "run " << run << ": the child never saved";

        if (namesIn(folder).size() > 1) ++midSave;  // its temporary file is still there
        const auto after = reread();
        ASSERT_TRUE(logs.empty()) << "run " << run << ": " << logs.front();
        const int saved = after->getInt("save");
        ASSERT_GE(saved, last) << "run " << run << ": an older save came back";
        EXPECT_EQ(after->getString("check"), checkFor(saved)) << "run " << run;
        EXPECT_EQ(after->getString("padding"), paddingFor(saved)) << "run " << run;
        // The killed process's temporary file is gone once the settings are read again.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"preferences.txt"}) << "run " << run;
        last = saved;
    }
    EXPECT_GT(midSave, 0) << "no kill landed inside a save, so none tested one";
}

// The same with the real program, its script switching a menu toggle every frame.
TEST_F(KillFolder, TheRunnerKilledWhileTogglingLeavesWholeSettings) {
    const fs::path script = fs::temp_directory_path() /
                            ("flagtable-kill-toggles-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(script);
        for (int frame = 1; frame < 3600; ++frame)
            out << "at " << frame / 60.0 << " toggle Europe Toggle " << (frame % 2 ? "on" : "off")
                << "\n";
    }
    const auto runner = [&](const char* seconds) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::execl(FLAGTABLE_APP_PATH, FLAGTABLE_APP_PATH, "--headless", "--prefs", folder.c_str(),
                    "--seconds", seconds, "--script", script.c_str(), nullptr);
            ::_exit(127);
        }
        return child;
    };
    int status = 0;
    ASSERT_EQ(
        ::waitpid(runner("0.1"), &status, 0) > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
        << "a first whole run stores the settings";
    const int runs = faultRuns(30);
    for (int run = 0; run < runs; ++run) {
        const pid_t child = runner("60");
        ASSERT_GT(child, 0);
        ASSERT_TRUE(killAfter(child, randomPause(150000))) << "run " << run << ": it ended itself";
        const auto after = reread();
        ASSERT_TRUE(logs.empty()) << "run " << run << ": " << logs.front();
        for (const char* key :
             {"MiniGame", "PlayerAmount", "savedLanguage", "showInfo", "useEurope"})
            EXPECT_TRUE(after->has(key)) << "run " << run << ": " << key << " lost";
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"preferences.txt"}) << "run " << run;
    }
    fs::remove(script);
}

}  // namespace
}  // namespace flagtable
