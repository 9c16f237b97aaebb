#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/preference_keys.h"

namespace flagtable {

// The persistent key-value store of integers, floats and strings. Writes take
// effect for every later read at once; `flush` puts them on disk atomically
// (temporary file, sync, rename), so a crash leaves the old or the new file.
class Preferences {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    using LogFn = std::function<void(std::string_view)>;

    // Without a file the store lives in memory only (tests, or no writable folder).
    explicit Preferences(LogFn log = {});
    Preferences(std::filesystem::path file, LogFn log);

    static std::filesystem::path defaultFolder();
    static constexpr std::string_view kFileName = "preferences.txt";

    bool has(std::string_view key) const;
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool has(const IntPrefKey& key) const { return has(key.name); }
    bool has(const FloatPrefKey& key) const { return has(key.name); }
    bool has(const StringPrefKey& key) const { return has(key.name); }
    std::int32_t get(const IntPrefKey& key) const { return getInt(key.name, key.fallback); }
    std::int32_t get(const IntPrefKey& key, std::int32_t fallback) const {
        return getInt(key.name, fallback);
    }
    float get(const FloatPrefKey& key) const { return getFloat(key.name, key.fallback); }
    float get(const FloatPrefKey& key, float fallback) const { return getFloat(key.name, fallback); }
    std::string get(const StringPrefKey& key) const { return getString(key.name, key.fallback); }
    std::string get(const StringPrefKey& key, std::string_view fallback) const {
        return getString(key.name, fallback);
    }
    void set(const IntPrefKey& key, std::int32_t value) { setInt(key.name, value); }
    void set(const FloatPrefKey& key, float value) { setFloat(key.name, value); }
    void set(const StringPrefKey& key, std::string_view value) { setString(key.name, value); }

    bool dirty() const { return dirty_; }
    // Writes the file when something changed; false (and a log line) when it could not.
    bool flush();
    const std::optional<std::filesystem::path>& file() const { return file_; }

    // Makes the next flush stop after writing this many bytes of the temporary
    // file, as a crash would.
    void simulateCrashDuringNextWrite(std::size_t bytesWritten) { crashAfter_ = bytesWritten; }

    static std::string serialize(const std::map<std::string, Value, std::less<>>& values);

private:
    void load();
    void store(std::string_view key, Value value);
    template <class T>
    const T* lookup(std::string_view key) const;
    bool writeAtomically(const std::string& text);

    LogFn log_;
    std::optional<std::filesystem::path> file_;
    std::map<std::string, Value, std::less<>> values_;
    mutable std::set<std::string, std::less<>> reportedMismatches_;
    bool dirty_ = false;
    bool writeFailed_ = false;  // no retry until the next change
    std::optional<std::size_t> crashAfter_;
};

}  // namespace flagtable
