#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/headless/headless_backend.h"
#include "soak/checked_preferences_store.h"

namespace flagtable::soak {

// The headless backend whose settings file is checked after every save.
class SoakBackend : public HeadlessBackend {
  public:
    SoakBackend(double framesPerSecond, ScreenSize screen)
        : HeadlessBackend(framesPerSecond, screen) {}

    std::unique_ptr<PreferencesStore> preferencesStore(
        const std::optional<std::filesystem::path>& folder) override {
        auto store = std::make_unique<CheckedPreferencesStore>(
            folder.value_or(FilePreferencesStore::defaultFolder()) /
            FilePreferencesStore::kFileName);
        store_ = store.get();
        return store;
    }
    // The store the app was given (it lives as long as the app's settings).
    CheckedPreferencesStore& store() const { return *store_; }

  private:
    CheckedPreferencesStore* store_ = nullptr;
};

}  // namespace flagtable::soak
