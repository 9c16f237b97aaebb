#include "platform/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/number_format.h"
#include "platform/text_escape.h"

namespace flagtable {
namespace {

constexpr std::string_view kHeader = "flagtable-preferences 1";

std::string_view kindName(const Preferences::Value& value) {
    static constexpr std::string_view names[] = {"integer", "float", "string"};
    return names[value.index()];
}

// One line: kind letter, tab, escaped key, tab, value.
std::optional<std::pair<std::string, Preferences::Value>> parseLine(std::string_view line) {
    const auto firstTab = line.find('\t');
    const auto secondTab = line.find('\t', firstTab == line.npos ? line.npos : firstTab + 1);
    if (firstTab != 1 || secondTab == line.npos) return std::nullopt;
    auto key = unescapeText(line.substr(2, secondTab - 2));
    const auto text = line.substr(secondTab + 1);
    if (!key || key->empty()) return std::nullopt;
    switch (line[0]) {
        case 'i':
            if (auto v = parseExactNumber<std::int32_t>(text)) return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        case 'f':
            if (auto v = parseExactNumber<float>(text)) return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        case 's':
            if (auto v = unescapeText(text)) return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        default: return std::nullopt;
    }
}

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

}  // namespace

Preferences::Preferences(LogFn log) : log_(std::move(log)) {}

Preferences::Preferences(std::filesystem::path file, LogFn log)
    : log_(std::move(log)), file_(std::move(file)) {
    load();
}

std::filesystem::path Preferences::defaultFolder() {
    if (const char* dir = std::getenv("FLAGTABLE_PREFS_DIR"); dir && *dir) return dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "flagtable";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flagtable";
    return std::filesystem::current_path() / ".flagtable";
}

void Preferences::load() {
    std::error_code ec;
    if (!std::filesystem::exists(*file_, ec)) return;
    std::ifstream in(*file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::string problem;
    std::map<std::string, Value, std::less<>> parsed;
    if (!in) {
        problem = "it cannot be read";
    } else {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (problem.empty() && std::getline(lines, line)) {
            ++number;
            if (number == 1) {
                if (line != kHeader) problem = "line 1 is not a settings header";
                continue;
            }
            if (auto entry = parseLine(line)) {
                parsed.insert_or_assign(entry->first, entry->second);
            } else {
                problem = "line " + std::to_string(number) + " cannot be read";
            }
        }
        if (problem.empty() && number == 0) problem = "it is empty";
        if (problem.empty() && !text.empty() && text.back() != '\n') problem = "it is cut short";
    }
    if (problem.empty()) {
        values_ = std::move(parsed);
        return;
    }
    auto backup = *file_;
    backup += ".damaged";
    std::filesystem::rename(*file_, backup, ec);
    if (log_) {
        log_("Settings file " + file_->string() + " is damaged (" + problem + "); " +
             (ec ? std::string("it could not be kept aside") : "kept it as " + backup.string()) +
             " and using the default settings");
    }
}

template <class T>
const T* Preferences::lookup(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    if (log_ && reportedMismatches_.insert(std::string(key)).second) {
        log_("Preference " + std::string(key) + " holds a " + std::string(kindName(it->second)) +
             ", not the " + std::string(kindName(Value{T{}})) + " expected; using the default");
    }
    return nullptr;
}

bool Preferences::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::int32_t Preferences::getInt(std::string_view key, std::int32_t fallback) const {
    const auto* value = lookup<std::int32_t>(key);
    return value ? *value : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const auto* value = lookup<float>(key);
    return value ? *value : fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    const auto* value = lookup<std::string>(key);
    return value ? *value : std::string(fallback);
}

void Preferences::store(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    reportedMismatches_.erase(std::string(key));
    dirty_ = true;
    writeFailed_ = false;
}

void Preferences::setInt(std::string_view key, std::int32_t value) { store(key, value); }
void Preferences::setFloat(std::string_view key, float value) { store(key, value); }
void Preferences::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

std::string Preferences::serialize(const std::map<std::string, Value, std::less<>>& values) {
    std::string text(kHeader);
    text += '\n';
    for (const auto& [key, value] : values) {
        static constexpr char kinds[] = {'i', 'f', 's'};
        text += kinds[value.index()];
        text += '\t';
        text += escapeText(key);
        text += '\t';
        if (const auto* i = std::get_if<std::int32_t>(&value)) text += std::to_string(*i);
        if (const auto* f = std::get_if<float>(&value)) text += formatNumber(*f);
        if (const auto* s = std::get_if<std::string>(&value)) text += escapeText(*s);
        text += '\n';
    }
    return text;
}

bool Preferences::flush() {
    if (!dirty_ || !file_) return true;
    if (writeFailed_) return false;
    if (!writeAtomically(serialize(values_))) {
        writeFailed_ = true;
        return false;
    }
    dirty_ = false;
    return true;
}

bool Preferences::writeAtomically(const std::string& text) {
    const auto folder = file_->parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    auto temp = *file_;
    temp += ".tmp";
    const auto fail = [&](const char* what) {
        if (log_) {
            log_("Could not save the settings to " + file_->string() + " (" + what + ": " +
                 std::strerror(errno) + ")");
        }
        return false;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open");
    const std::size_t size = crashAfter_ ? std::min(*crashAfter_, text.size()) : text.size();
    const bool written = writeAll(fd, text.data(), size);
    if (crashAfter_) {
        crashAfter_.reset();
        ::close(fd);
        errno = EIO;
        return fail("interrupted");
    }
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return fail("write");
    if (::rename(temp.c_str(), file_->c_str()) != 0) return fail("rename");
    if (const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace flagtable
