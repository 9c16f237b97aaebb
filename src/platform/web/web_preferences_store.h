#pragma once

#include <string>

#include "platform/preferences_store.h"

namespace flagtable {

// The settings text, the same as the desktop's file, under one localStorage
// key; a damaged text is kept under the key with ".damaged" added.
class WebPreferencesStore : public PreferencesStore {
  public:
    static constexpr const char* kKey = "flagtable.preferences";
    explicit WebPreferencesStore(std::string key = kKey) : key_(std::move(key)) {}

    Loaded load() override;
    bool save(std::string_view text, std::string& error) override;
    std::optional<std::string> keepDamaged() override;
    std::string location() const override { return "localStorage " + key_; }

  private:
    std::string key_;
};

}  // namespace flagtable
