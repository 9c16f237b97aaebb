#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/file_preferences_store.h"

namespace flagtable::soak {

// The settings file as the app keeps it, checked after every save: the file
// holds exactly the text saved, and a fresh start parses it without a word of
// complaint (no damage found, no value of the wrong kind).
class CheckedPreferencesStore : public PreferencesStore {
  public:
    explicit CheckedPreferencesStore(std::filesystem::path file);

    Loaded load() override { return file_.load(); }
    bool save(std::string_view text, std::string& error) override;
    std::optional<std::string> keepDamaged() override { return file_.keepDamaged(); }
    std::string location() const override { return file_.location(); }

    std::uint64_t savesChecked() const { return saves_; }
    // What was wrong with the files saved since the last call; empty while all is well.
    std::vector<std::string> takeFailures() { return std::exchange(failures_, {}); }

  private:
    void checkReadBack(std::string_view saved);

    std::filesystem::path path_;
    FilePreferencesStore file_;
    std::uint64_t saves_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace flagtable::soak
