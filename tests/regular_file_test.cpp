/*
 * Checks that readRegularFile returns the exact bytes of an ordinary file within the size limit,
 * and otherwise a problem kind, a readable reason and no bytes. Each test works in a temporary
 * folder of its own, which the fixture creates before the test and deletes after it. The refusals
 * come from one table, where a case first puts something at a path and then tries to read it.
 */
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace flagtable {
namespace {

namespace fs = std::filesystem;
using Problem = FileRead::Problem;

struct RegularFileTest : ::testing::Test {
    // The test's name too: under node every process has the same id, and tests run side by side.
    fs::path folder = fs::temp_directory_path() /
                      ("flagtable-regular-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears what an aborted earlier run with the same process id and test name may have left,
        // which could otherwise make the creation of a link or directory fail.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(RegularFileTest, ReadsARegularFileWhole) {
    // The explicit length 3 keeps the zero byte and the b after it; built from the bare literal,
    // the string would end after the a. The long tail makes the file 100003 bytes.
    const std::string bytes = std::string("a\0b", 3) + std::string(100000, 'x');
    std::ofstream(folder / "f", std::ios::binary) << bytes;
    // The limit equals the file's size, so this also pins the limit as inclusive.
    const FileRead read = readRegularFile(folder / "f", bytes.size());
    EXPECT_EQ(read.problem, Problem::None);
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(*read.bytes, bytes);
    std::ofstream(folder / "empty");
    // An empty file yields an empty string, which callers can tell apart from the missing value of
    // a refused read.
    EXPECT_EQ(readRegularFile(folder / "empty", 10).bytes, std::string());
}

// Each case must end at once, without reading what it points at.
TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileOfSaneSize) {
    // The name serves as the file name and as the failure message, and make prepares whatever
    // should stand at that path. The loop case links a name to itself, so opening it fails with
    // ELOOP.
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        Problem problem;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, Problem::Missing, "is missing"},
        {"below a file", [](const fs::path& p) { std::ofstream(p.parent_path() / "plain"); },
         Problem::Missing, "is missing"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, Problem::NotRegular,
         "is a directory, not a regular file"},
        {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, Problem::NotRegular,
         "is a character device, not a regular file"},
        {"loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         Problem::Unreadable, std::string("cannot be opened: ") + std::strerror(ELOOP)},
        {"large", [](const fs::path& p) { std::ofstream(p) << std::string(1025, 'x'); },
         Problem::TooLarge, "is larger than 1024 bytes"},
// Node's file system (the web build's tests) has no FIFOs and takes any name length.
#ifndef __EMSCRIPTEN__
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         Problem::NotRegular, "is a FIFO, not a regular file"},
        {std::string(256, 'A'), [](const fs::path&) {}, Problem::Unreadable,
         std::string("cannot be opened: ") + std::strerror(ENAMETOOLONG)},
#endif
    };
    for (const Case& c : cases) {
        const fs::path file = c.name == "below a file" ? folder / "plain" / "f" : folder / c.name;
        c.make(file);
        // With a limit of 1024, the 1025 bytes of the large case are one too many.
        const FileRead read = readRegularFile(file, 1024);
        EXPECT_EQ(read.problem, c.problem) << c.name;
        EXPECT_EQ(read.reason, c.reason) << c.name;
        EXPECT_FALSE(read.bytes) << c.name;
    }
}

}  // namespace
}  // namespace flagtable
