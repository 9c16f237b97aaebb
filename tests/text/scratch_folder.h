/*
 * Gives the text tests the shipped fonts, a temporary folder per test and a way to read whole
 * files as bytes.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace flagtable::testing {

// The macro has to be a string literal, as it is joined to the next one.
inline const std::filesystem::path kShippedFonts = FLAGTABLE_SOURCE_ASSET_DIR "/fonts";

// A folder of its own for one test, gone when the test ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        // Null outside a running test, so create the folder inside one.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Two instances in one test would share this path.
        path_ = std::filesystem::temp_directory_path() /
                ("flagtable-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // A copy's destructor would delete the folder under the original.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        // The temporary stream closes here, before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace flagtable::testing
