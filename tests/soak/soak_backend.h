#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/headless_backend.h"
#include "soak/checked_preferences_store.h"

namespace flagtable::soak {

// Device services that count what they were asked and keep nothing: the
// headless backend's recorder keeps every address and movie, which over a long
// soak would be growth of the test's own.
class CountingDevice : public DeviceServices {
  public:
    void vibrate() override { ++requests; }
    void playFullScreenMovie(const std::string&, Color, MovieControls, MovieScaling) override {
        ++requests;
    }
    std::string systemLanguage() override { return "English"; }
    void openUrl(const std::string&) override { ++requests; }
    void setKeepScreenOn(bool) override {}

    std::uint64_t requests = 0;
};

// The headless backend whose settings file is checked after every save.
class SoakBackend : public HeadlessBackend {
  public:
    SoakBackend(double framesPerSecond, ScreenSize screen)
        : HeadlessBackend(framesPerSecond, screen) {}

    DeviceServices& device() override { return device_; }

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
    CountingDevice device_;
    CheckedPreferencesStore* store_ = nullptr;
};

}  // namespace flagtable::soak
