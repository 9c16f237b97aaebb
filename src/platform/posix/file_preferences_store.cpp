#include "platform/posix/file_preferences_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace flagtable {
namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::filesystem::path FilePreferencesStore::defaultFolder() {
    if (const char* dir = std::getenv("FLAGTABLE_PREFS_DIR"); dir && *dir) return dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "flagtable";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flagtable";
    return std::filesystem::current_path() / ".flagtable";
}

PreferencesStore::Loaded FilePreferencesStore::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return {};
    std::ifstream in(file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in) return {std::nullopt, true};
    return {buffer.str(), false};
}

std::optional<std::string> FilePreferencesStore::keepDamaged() {
    auto backup = file_;
    backup += ".damaged";
    std::error_code ec;
    std::filesystem::rename(file_, backup, ec);
    if (ec) return std::nullopt;
    return backup.string();
}

bool FilePreferencesStore::save(std::string_view text, std::string& error) {
    const auto folder = file_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    auto temp = file_;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = failure("open");
        return false;
    }
    const std::size_t size = crashAfter_ ? std::min(*crashAfter_, text.size()) : text.size();
    const bool written = writeAll(fd, text.data(), size);
    if (crashAfter_) {
        crashAfter_.reset();
        ::close(fd);
        errno = EIO;
        error = failure("interrupted");
        return false;
    }
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) {
        error = failure("write");
        return false;
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        error = failure("rename");
        return false;
    }
    if (const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace flagtable
