/*
 * Passes each save on to the real settings store, then reads the file back and collects what is
 * wrong as numbered messages, which wait until the caller takes them. The save's own result is
 * returned unchanged.
 */
#include "soak/checked_preferences_store.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/preferences.h"

namespace flagtable::soak {

// `path_` is declared before `file_`, so it copies the path before the move can empty it.
CheckedPreferencesStore::CheckedPreferencesStore(std::filesystem::path file)
    : path_(file), file_(std::move(file)) {}

bool CheckedPreferencesStore::save(std::string_view text, std::string& error) {
    const bool saved = file_.save(text, error);
    ++saves_;
    if (!saved) {
        failures_.push_back("save " + std::to_string(saves_) + " failed: " + error);
    } else {
        checkReadBack(text);
    }
    return saved;
}

void CheckedPreferencesStore::checkReadBack(std::string_view saved) {
    std::ifstream in(path_, std::ios::binary);
    const std::string onDisk{std::istreambuf_iterator<char>(in), {}};
    const std::string which = "after save " + std::to_string(saves_) + ": ";
    // A file that cannot be opened reads as empty, which counts as different from non-empty text.
    if (onDisk != saved) failures_.push_back(which + "the file differs from the text saved");
    // A second reader over the same file, as the next launch would be.
    std::vector<std::string> complaints;
    Preferences reread(std::make_unique<FilePreferencesStore>(path_),
                       [&](std::string_view line) { complaints.emplace_back(line); });
    for (const std::string& complaint : complaints) failures_.push_back(which + complaint);
}

}  // namespace flagtable::soak
