#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/preference_keys.h"
#include "platform/preferences_store.h"

namespace flagtable {

// The persistent key-value store of integers, floats and strings. Writes take
// effect for every later read at once; `flush` hands the whole text to the
// backend's store, which keeps the old or the new text whatever happens.
class Preferences {
  public:
    using Value = std::variant<std::int32_t, float, std::string>;
    using LogFn = std::function<void(std::string_view)>;

    // Without a store the settings live in memory only (tests).
    explicit Preferences(LogFn log = {});
    Preferences(std::unique_ptr<PreferencesStore> store, LogFn log);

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
    float get(const FloatPrefKey& key, float fallback) const {
        return getFloat(key.name, fallback);
    }
    std::string get(const StringPrefKey& key) const { return getString(key.name, key.fallback); }
    std::string get(const StringPrefKey& key, std::string_view fallback) const {
        return getString(key.name, fallback);
    }
    void set(const IntPrefKey& key, std::int32_t value) { setInt(key.name, value); }
    void set(const FloatPrefKey& key, float value) { setFloat(key.name, value); }
    void set(const StringPrefKey& key, std::string_view value) { setString(key.name, value); }

    bool dirty() const { return dirty_; }
    // Saves when something changed; false (and a log line) when it could not.
    bool flush();

    static std::string serialize(const std::map<std::string, Value, std::less<>>& values);

  private:
    void load();
    void store(std::string_view key, Value value);
    template <class T>
    const T* lookup(std::string_view key) const;

    LogFn log_;
    std::unique_ptr<PreferencesStore> store_;
    std::map<std::string, Value, std::less<>> values_;
    mutable std::set<std::string, std::less<>> reportedMismatches_;
    bool dirty_ = false;
    bool writeFailed_ = false;      // no retry until the next change
    bool failureReported_ = false;  // logged once until a save succeeds again
    bool storeRefused_ = false;     // what is at the store's place is left alone
};

}  // namespace flagtable
