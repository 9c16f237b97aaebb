#include "platform/posix/file_preferences_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/regular_file.h"

namespace flagtable {
namespace {

// Settings are a few hundred bytes; anything near this is not a settings file.
constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;
// Damaged copies kept beside the file: ".damaged", then ".damaged.1" and on.
constexpr int kDamagedCopies = 10;
constexpr std::string_view kTempInfix = ".tmp.";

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

// Only a folder made here is closed to others: an existing one (a shared
// folder given with --prefs) keeps its mode.
bool makeFolder(const std::filesystem::path& folder, std::string& error) {
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = failure("mkdir");
    return false;
}

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The pid of the process that made a temporary file "<file>.tmp.<pid>.XXXXXX".
std::optional<pid_t> tempOwner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end == name.data() || *end != '.') return std::nullopt;
    return pid;
}

}  // namespace

std::filesystem::path FilePreferencesStore::defaultFolder() {
    if (const char* dir = std::getenv("FLAGTABLE_PREFS_DIR"); dir && *dir) return dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "flagtable";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flagtable";
    std::error_code ec;  // a working folder since removed
    return std::filesystem::current_path(ec) / ".flagtable";
}

PreferencesStore::Loaded FilePreferencesStore::load() {
    removeStrayTemporaries();
    FileRead read = readRegularFile(file_, kMaxSettingsBytes);
    switch (read.problem) {
        case FileRead::Problem::None:
            return {std::move(read.bytes), false, false, {}};
        case FileRead::Problem::Missing:
            return {};
        case FileRead::Problem::NotRegular:
            return {std::nullopt, false, true, "it " + read.reason};
        case FileRead::Problem::TooLarge:
        case FileRead::Problem::Unreadable:
            break;
    }
    return {std::nullopt, true, false, "it " + read.reason};
}

// A process killed while saving leaves its temporary file behind; the next
// start removes those whose process is gone, never a live one's.
void FilePreferencesStore::removeStrayTemporaries() const {
    const std::string prefix = file_.filename().string() + std::string(kTempInfix);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file_.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto owner = tempOwner(it->path().filename().string(), prefix);
        if (owner && !alive(*owner)) std::filesystem::remove(it->path(), ec);
    }
}

std::optional<std::string> FilePreferencesStore::keepDamaged() {
    for (int copy = 0; copy < kDamagedCopies; ++copy) {
        auto backup = file_;
        backup += ".damaged";
        if (copy > 0) backup += std::string(".").append(std::to_string(copy));
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) continue;
        std::filesystem::rename(file_, backup, ec);
        if (ec) return std::nullopt;
        return backup.string();
    }
    return std::nullopt;
}

bool FilePreferencesStore::save(std::string_view text, std::string& error) {
    const auto folder = file_.parent_path();
    if (!makeFolder(folder, error)) return false;
    // A name of its own: two instances on one folder never write into each other's file.
    std::string temp =
        file_.string() + std::string(kTempInfix) + std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = failure("open");
        return false;
    }
    const bool crashing = crashAfter_.has_value();  // a crash would leave the file behind
    if (!writeAndRename(fd, temp, text, error)) {
        if (!crashing) ::unlink(temp.c_str());
        return false;
    }
    if (const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FilePreferencesStore::writeAndRename(int fd, const std::string& temp, std::string_view text,
                                          std::string& error) {
    const std::size_t size = crashAfter_ ? std::min(*crashAfter_, text.size()) : text.size();
    const bool written = !failWrites_ && writeAll(fd, text.data(), size);
    if (failWrites_) errno = failWrites_;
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
    return true;
}

}  // namespace flagtable
