#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/preferences_store.h"

namespace flagtable {

// The settings as one file, readable by the user only, written atomically
// (a temporary file of the process's own, sync, rename, sync of the folder): a
// crash leaves the old or the new file. A damaged file is kept beside it as
// ".damaged", a later one as ".damaged.1" and so on, the earlier ones kept.
// Only a regular file of sane size is read; anything else at its place is
// refused and left alone.
class FilePreferencesStore : public PreferencesStore {
  public:
    static constexpr std::string_view kFileName = "preferences.txt";
    explicit FilePreferencesStore(std::filesystem::path file) : file_(std::move(file)) {}
    // The user's data folder: FLAGTABLE_PREFS_DIR, else $XDG_DATA_HOME/flagtable,
    // else ~/.local/share/flagtable.
    static std::filesystem::path defaultFolder();

    Loaded load() override;
    bool save(std::string_view text, std::string& error) override;
    std::optional<std::string> keepDamaged() override;
    std::string location() const override { return file_.string(); }

    // Makes the next save stop after writing this many bytes of the temporary
    // file, as a crash would.
    void simulateCrashDuringNextWrite(std::size_t bytesWritten) { crashAfter_ = bytesWritten; }
    // Makes every write fail with this errno (ENOSPC: a full disk) until set to 0.
    void simulateWriteFailures(int error) { failWrites_ = error; }

  private:
    void removeStrayTemporaries() const;
    bool writeAndRename(int fd, const std::string& temp, std::string_view text, std::string& error);

    std::filesystem::path file_;
    std::optional<std::size_t> crashAfter_;
    int failWrites_ = 0;
};

}  // namespace flagtable
