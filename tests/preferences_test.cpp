/*
 * Checks that preferences keep their values and kinds in memory and on disk, and that a bad file
 * or a failing disk costs no more than it must. The fixture gives each test its own settings path
 * and gathers log lines in logs. A typical test sets values on a Preferences over a
 * FilePreferencesStore, calls flush() to save, then builds a second Preferences on the same path
 * to see what reached the disk. The file is read when a Preferences is built, so a test must put a
 * damaged or odd file in place before that. Many tests also count log lines, since a trouble is to
 * be told once and not repeated.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/posix/file_preferences_store.h"
#include "platform/preferences.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// Gives each test a path of its own under the temporary folder, named after the process and the
// test so that parallel runs don't meet. The log function holds this fixture's address and appends
// to logs without a lock, so it suits a single thread only.
struct PreferencesFile : ::testing::Test {
    fs::path folder;
    fs::path file;
    std::vector<std::string> logs;
    Preferences::LogFn log = [this](std::string_view t) { logs.emplace_back(t); };

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("flagtable-prefs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left.
        fs::remove_all(folder);
        // The sub folder is not made here, so a test that saves without making it also checks that
        // the store does.
        file = folder / "sub" / FilePreferencesStore::kFileName;
    }
    void TearDown() override { fs::remove_all(folder); }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before a store opens it. Binary mode keeps the bytes exact.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        // A file that can't be opened leaves the text empty, so a comparison with the expected
        // contents fails rather than throws.
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PreferencesFile, KeysHaveTheirKindsAndDefaults) {
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_FALSE(prefs.has(prefkeys::useEurope));
    // A typed key carries its own default, such as 0.8 for volumeMusicLoopAndStart; one passed to
    // get() takes its place for that call. Reading by bare name falls back to 0 or an empty
    // string.
    EXPECT_EQ(prefs.get(prefkeys::useEurope), 0);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX), 1.0f);
    EXPECT_EQ(prefs.get(prefkeys::volumeMusicLoopAndStart), 0.8f);
    EXPECT_EQ(prefs.get(prefkeys::volumeMusicLoopAndStart, 0.0f), 0.0f);
    EXPECT_EQ(prefs.get(prefkeys::savedLanguage), "English");
    EXPECT_EQ(prefs.getInt("PlayerAmount"), 0);
    EXPECT_EQ(prefs.getString("lastScene"), "");
    prefs.set(prefkeys::playerAmount, 4);
    EXPECT_TRUE(prefs.has(prefkeys::playerAmount));
    EXPECT_EQ(prefs.get(prefkeys::playerAmount), 4);
    EXPECT_FALSE(prefs.has("playeramount")) << "keys are case-sensitive";
}

TEST_F(PreferencesFile, ValuesSurviveAReopenExactly) {
    // A sum with no short decimal form, so a save that rounds its digits would show in the bitwise
    // comparison below.
    const float awkward = 0.1f + 0.2f;
    {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        prefs.set(prefkeys::useAsia, 1);
        prefs.set(prefkeys::volumeMusicRound, awkward);
        prefs.set(prefkeys::savedLanguage, "Norwegian");
        // A tab parts the fields of a line and a newline ends it, so both must be escaped in keys
        // and values, as must the backslash that escapes them.
        prefs.setString("odd\tkey", "line\nbreak \\ tab\t");
        prefs.setInt("min", INT32_MIN);
        ASSERT_TRUE(prefs.flush());
        EXPECT_FALSE(prefs.dirty());
    }
    // The first Preferences is gone by now, so these values can come only from the file.
    Preferences again(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_EQ(again.get(prefkeys::useAsia), 1);
    const float back = again.get(prefkeys::volumeMusicRound);
    EXPECT_EQ(std::memcmp(&back, &awkward, sizeof back), 0);
    EXPECT_EQ(again.get(prefkeys::savedLanguage), "Norwegian");
    EXPECT_EQ(again.getString("odd\tkey"), "line\nbreak \\ tab\t");
    EXPECT_EQ(again.getInt("min"), INT32_MIN);
    EXPECT_TRUE(logs.empty());

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by the user only";
}

TEST_F(PreferencesFile, AKindMismatchReadsTheDefaultAndSaysSoOnce) {
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    // The stored 1 equals the key's default, so the first read alone can't tell a converted value
    // from the default; the second, with 0.25, can. Both reads together add one log line.
    prefs.setInt("volumeSFX", 1);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX), 1.0f);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX, 0.25f), 0.25f);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0],
              "Preference volumeSFX holds a integer, not the float expected; using the default");
}

TEST_F(PreferencesFile, ADamagedFileIsKeptAsideAndDefaultsUsed) {
    // One good entry after the header. Cases that start with it show that a single bad line
    // discards the whole file, good entries included.
    const std::string good = "flagtable-preferences 1\ni\tuseEurope\t1\n";
    // In turn: no header, a value that is no number, an unknown kind, an entry cut off before its
    // value, NUL bytes, and an unknown escape. The NUL case gives its length, as a string built
    // from the literal alone would stop at the first NUL and be empty.
    const std::vector<std::string> cases = {
        std::string("garbage"),   good + "i\tuseAsia\tnot a number\n",
        good + "x\tk\tv\n",       good.substr(0, good.size() - 3),
        std::string("\0\0\0", 3), good + "s\tk\tbad\\q\n"};
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const std::string& damaged = cases[n];
        logs.clear();
        writeFile(damaged);
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        EXPECT_FALSE(prefs.has(prefkeys::useEurope)) << damaged;
        // Building the Preferences is enough to find the damage and log it, before any value is
        // set.
        ASSERT_EQ(logs.size(), 1u) << damaged;
        EXPECT_NE(logs[0].find("is damaged"), std::string::npos);
        // Each damaged file is kept beside the earlier ones, none written over.
        const std::string kept = file.string() + ".damaged" + (n ? "." + std::to_string(n) : "");
        EXPECT_NE(logs[0].find("kept it as " + kept), std::string::npos) << logs[0];
        // The first file kept ends in .damaged, the next in .damaged.1, then .damaged.2; reading
        // all of them back each time shows that a later one replaced none.
        for (std::size_t earlier = 0; earlier <= n; ++earlier) {
            const std::string name =
                file.string() + ".damaged" + (earlier ? "." + std::to_string(earlier) : "");
            EXPECT_EQ(readFile(name), cases[earlier]) << name;
        }
        // Saving must work straight after the damaged file was moved aside, and the file it writes
        // must load without a further log line.
        prefs.set(prefkeys::useOceania, 1);
        ASSERT_TRUE(prefs.flush());
        Preferences reread(std::make_unique<FilePreferencesStore>(file), log);
        EXPECT_EQ(reread.get(prefkeys::useOceania), 1);
        EXPECT_EQ(logs.size(), 1u) << "the new file is good";
        fs::remove(file);
    }
}

TEST_F(PreferencesFile, AnInterruptedWriteLeavesTheOldSettings) {
    {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        prefs.set(prefkeys::useAfrica, 1);
        ASSERT_TRUE(prefs.flush());
    }
    auto store = std::make_unique<FilePreferencesStore>(file);
    // Taken before the store is moved into the Preferences, which owns it from then on; the
    // reference is good only while that Preferences lives.
    FilePreferencesStore& crashing = *store;
    Preferences prefs(std::move(store), log);
    prefs.set(prefkeys::useAfrica, 0);
    prefs.set(prefkeys::savedLanguage, "French");
    // Holds for one write only, so the later flush goes through without being reset.
    crashing.simulateCrashDuringNextWrite(20);
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(logs.size(), 1u);
    Preferences afterCrash(std::make_unique<FilePreferencesStore>(file), log);
    // The old value stands and the new key is absent: a save replaces the file as a whole or not
    // at all.
    EXPECT_EQ(afterCrash.get(prefkeys::useAfrica), 1);
    EXPECT_FALSE(afterCrash.has(prefkeys::savedLanguage));
    EXPECT_EQ(logs.size(), 1u) << "the half-written temporary file is not read";

    prefs.set(prefkeys::useAsia, 1);
    EXPECT_TRUE(prefs.flush()) << "the next change writes again";
    Preferences recovered(std::make_unique<FilePreferencesStore>(file), log);
    // French was set before the failed save and not since, so unsaved changes stay in memory and
    // go out with the next save that works.
    EXPECT_EQ(recovered.get(prefkeys::savedLanguage), "French");
}

TEST_F(PreferencesFile, AnUnwritableFolderIsReportedOnceNotEveryFrame) {
    fs::create_directories(folder);
    std::ofstream(folder / "plain") << "x";
    // A regular file stands where the folder should be, so the folder can't be made, whatever
    // rights the tests run with. The one log line counted below covers building the Preferences
    // and both flushes.
    Preferences prefs(
        std::make_unique<FilePreferencesStore>(folder / "plain" / FilePreferencesStore::kFileName),
        log);  // its folder is a file
    prefs.set(prefkeys::useAsia, 1);
    EXPECT_FALSE(prefs.flush());
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(prefs.get(prefkeys::useAsia), 1) << "the value still holds in memory";
}

}  // namespace
}  // namespace flagtable

namespace flagtable {
namespace {

// Lists a folder's entries by name, sorted because a directory iterator gives them in no set
// order. Comparing the whole list shows leftover temporary files whatever they are called.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PreferencesFile, OnlyAFolderItMakesIsClosedToOthers) {
    {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        prefs.set(prefkeys::useAsia, 1);
        ASSERT_TRUE(prefs.flush());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The mask 07777 takes in the sticky bit as well as the permissions, which the shared folder
    // below needs.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "a folder made for the settings";

    const fs::path shared = folder / "shared";
    fs::create_directories(shared);
    // Set by chmod, since the mode of a newly made folder is cut by the process's umask. 01777 is
    // the usual mode of a shared temporary folder: anyone may write, but only owners remove their
    // files.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    Preferences prefs(std::make_unique<FilePreferencesStore>(shared / "preferences.txt"), log);
    prefs.set(prefkeys::useAsia, 1);
    ASSERT_TRUE(prefs.flush());
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u) << "a folder given keeps its mode";
    ASSERT_EQ(::stat((shared / "preferences.txt").c_str(), &info), 0);
    // In an open folder it is the file's own mode that keeps others from reading the settings.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PreferencesFile, AFailingSaveIsLoggedOnceUntilASaveSucceeds) {
    writeFile("flagtable-preferences 1\ni\tuseAsia\t1\n");
    auto store = std::make_unique<FilePreferencesStore>(file);
    FilePreferencesStore& failing = *store;
    Preferences prefs(std::move(store), log);
    // Unlike the simulated crash, this goes on failing each write until it is set back to 0.
    failing.simulateWriteFailures(ENOSPC);
    for (int change = 0; change < 100; ++change) {
        // Alternates 0 and 1 so that each round is a real change with something to save.
        prefs.set(prefkeys::useEurope, change % 2);
        EXPECT_FALSE(prefs.flush());
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("(write: No space left on device)"), std::string::npos) << logs[0];
    // The old contents are untouched after a hundred failed saves, as a failed write doesn't reach
    // the settings file itself.
    EXPECT_EQ(readFile(file), "flagtable-preferences 1\ni\tuseAsia\t1\n") << "nothing lost";
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"preferences.txt"})
        << "no temporary file left behind";

    failing.simulateWriteFailures(0);
    prefs.set(prefkeys::useAfrica, 1);
    EXPECT_TRUE(prefs.flush());
    failing.simulateWriteFailures(ENOSPC);
    prefs.set(prefkeys::useAfrica, 0);
    EXPECT_FALSE(prefs.flush());
    // One line for the first hundred failures and one for this: the success in between lets the
    // next failure be told.
    EXPECT_EQ(logs.size(), 2u) << "a failure after a success is news again";
}

// Native only, as the FIFO case below: the web build's tests run without
// threads or processes, on node's file system, which has no FIFOs.
#ifndef __EMSCRIPTEN__
TEST_F(PreferencesFile, TwoInstancesOnOneFolderNeverFailEachOthersSaves) {
    // Each thread has its own Preferences and store on the same path, so their saves overlap in
    // the file system and share no memory but the atomic count. They get an empty log function
    // because logs has no lock.
    constexpr int kSaves = 300;
    std::atomic<int> failures = 0;
    const auto saveRepeatedly = [&](const char* key) {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), {});
        for (int i = 0; i < kSaves; ++i) {
            prefs.setInt(key, i);
            if (!prefs.flush()) ++failures;
        }
    };
    fs::create_directories(file.parent_path());
    std::thread first(saveRepeatedly, "first");
    std::thread second(saveRepeatedly, "second");
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"preferences.txt"});
    Preferences reread(std::make_unique<FilePreferencesStore>(file), log);
    // Each save writes one instance's whole set of values, so the last to save may drop the
    // other's key. Only one of the two is sure to be there; what matters is that the file loads
    // without a complaint.
    EXPECT_TRUE(reread.has("first") || reread.has("second"));
    EXPECT_TRUE(logs.empty());
}
#endif

// Puts something other than a regular file at the settings path and checks that it is refused with
// its kind named, that it stays in place, and that play goes on in memory. Each case makes its
// object, gives the words expected in the log, and names the file type that must still be there
// afterwards.
TEST_F(PreferencesFile, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said;
        fs::file_type stays;
    };
    // The directory has something inside, so it can't simply be replaced. Opening a FIFO to read
    // normally waits for a writer, and /dev/zero has no end, so a store that just opened and read
    // these would hang or not finish.
    const Case cases[] = {
        {"a directory", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "it is a directory, not a regular file", fs::file_type::directory},
#ifndef __EMSCRIPTEN__
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a FIFO, not a regular file", fs::file_type::fifo},
#endif
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a character device, not a regular file", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        logs.clear();
        fs::remove_all(folder);
        fs::create_directories(file.parent_path());
        c.make(file);
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        ASSERT_EQ(logs.size(), 1u) << c.what;
        EXPECT_EQ(logs[0], "Settings file " + file.string() + " is not used (" + c.said +
                               "); using the default settings, which are not saved over it")
            << c.what;
        EXPECT_FALSE(prefs.has(prefkeys::useEurope));
        prefs.set(prefkeys::useEurope, 1);
        // Flush reports success although nothing is written: saving is off for this path, and that
        // was already told when the Preferences was built.
        EXPECT_TRUE(prefs.flush()) << c.what;
        EXPECT_EQ(prefs.get(prefkeys::useEurope), 1) << "play goes on with it in memory";
        // symlink_status doesn't follow links, so this sees the link itself and not the device it
        // points to.
        EXPECT_EQ(fs::symlink_status(file).type(), c.stays) << c.what;
        EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"preferences.txt"})
            << c.what;
        EXPECT_EQ(logs.size(), 1u) << c.what;
    }
}

TEST_F(PreferencesFile, AnOversizedFileIsKeptAsideUnreadAndSavingGoesOn) {
    // Two MiB of filler after a good header, twice the limit named in the message, so it is the
    // size that gets the file refused.
    writeFile("flagtable-preferences 1\n" + std::string(2u << 20, '#'));
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("is damaged (it is larger than 1048576 bytes); kept it as " +
                           file.string() + ".damaged"),
              std::string::npos)
        << logs[0];
    prefs.set(prefkeys::useAsia, 1);
    ASSERT_TRUE(prefs.flush());
    Preferences reread(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_EQ(reread.get(prefkeys::useAsia), 1);
    // The header line is 24 bytes, so the full length shows that the file was kept whole and not
    // cut at the limit.
    EXPECT_EQ(fs::file_size(file.string() + ".damaged"), (2u << 20) + 24);
}

#ifndef __EMSCRIPTEN__
// Checks that temporary files whose names carry the number of a process that has ended are removed
// when a Preferences is built, while those of a running process stay, since it may be in the
// middle of a save.
TEST_F(PreferencesFile, TheTemporaryFilesOfAProcessGoneAreRemovedAtTheStart) {
    fs::create_directories(file.parent_path());
    const pid_t child = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the output buffers
    // copied from the test process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child still holds its process number; after this the number
    // belongs to no process, as the test needs.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The name is the settings file's with .tmp., the process number and a suffix added; it must
    // keep the store's own pattern, or the removal wouldn't pick it up.
    const auto temp = [&](pid_t pid) {
        return file.string() + ".tmp." + std::to_string(pid) + ".Ab12Cd";
    };
    std::ofstream(temp(child)) << "half";
    std::ofstream(temp(::getpid())) << "in progress";
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_FALSE(fs::exists(temp(child))) << "its process is gone";
    EXPECT_TRUE(fs::exists(temp(::getpid()))) << "a live process's is left alone";
    EXPECT_TRUE(logs.empty());
}
#endif

}  // namespace
}  // namespace flagtable
