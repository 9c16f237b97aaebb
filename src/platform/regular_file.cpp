/*
 * Reads a regular file whole into a string under a size limit, or gives the kind of failure with a
 * phrase for the log. `readRegularFile` opens and closes the descriptor, and `readOpen` checks
 * that descriptor and not the path, so the check and the reading concern the same file.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace flagtable {
namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

FileRead refused(FileRead::Problem problem, std::string reason) {
    return {std::nullopt, problem, std::move(reason)};
}

FileRead openFailure(int error) {
    // ENOTDIR means that a folder in the path is something else, so the file cannot exist there
    // either.
    if (error == ENOENT || error == ENOTDIR)
        return refused(FileRead::Problem::Missing, "is missing");
    return refused(FileRead::Problem::Unreadable,
                   std::string("cannot be opened: ") + std::strerror(error));
}

// Reads at most maxBytes + 1, so that a file growing past the limit is caught.
FileRead readOpen(int fd, std::uintmax_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refused(FileRead::Problem::Unreadable,
                       std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refused(FileRead::Problem::NotRegular,
                       "is " + kindOf(info.st_mode) + ", not a regular file");
    const auto tooLarge = [maxBytes] {
        return refused(FileRead::Problem::TooLarge,
                       "is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
    // The spare byte leaves room for the read that reports the end, so an unchanged file needs no
    // larger buffer.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        // With a limit of 100 and a file of 60 bytes, the buffer starts at 61 and can grow to 101;
        // once 101 bytes are filled, the file is too large.
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) return tooLarge();
            bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the read before any byte came; the same read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return refused(FileRead::Problem::Unreadable,
                           std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return {std::move(bytes), FileRead::Problem::None, {}};
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return openFailure(errno);
    FileRead read = readOpen(fd, maxBytes);
    ::close(fd);
    return read;
}

}  // namespace flagtable
