#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace flagtable {

// A whole file read into memory, or why not. Only a regular file is read: a
// directory, a FIFO (whose open would wait for a writer) or a device (such as
// a link to /dev/zero, which never ends) is refused without reading a byte.
struct FileRead {
    enum class Problem { None, Missing, NotRegular, TooLarge, Unreadable };
    std::optional<std::string> bytes;
    Problem problem = Problem::None;
    std::string reason;  // for log lines after the name: "is missing", "cannot be opened: ..."
};

// Reads `file` whole when it is a regular file of at most `maxBytes`.
FileRead readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

}  // namespace flagtable
