// The settings reader: any text loads or is set aside as damaged, and what was read, written
// and read again is what was written.
#include <memory>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "platform/preferences.h"

namespace {

using flagtable::Preferences;
using flagtable::PreferencesStore;

// The settings text in memory, as a backend's store would keep it.
class MemoryStore : public PreferencesStore {
  public:
    MemoryStore(std::optional<std::string>& text, bool& damaged) : text_(text), damaged_(damaged) {}
    Loaded load() override {
        Loaded loaded;
        loaded.text = text_;
        return loaded;
    }
    bool save(std::string_view text, std::string&) override {
        text_ = std::string(text);
        return true;
    }
    std::optional<std::string> keepDamaged() override {
        damaged_ = true;
        return "memory.damaged";
    }
    std::string location() const override { return "memory"; }

  private:
    std::optional<std::string>& text_;
    bool& damaged_;
};

// A change makes the settings write themselves: one key set to 1, so the text written holds
// everything read besides it.
constexpr std::string_view kMarkKey = "fuzz.mark";

std::string loadMarkAndSave(std::optional<std::string> text, bool& damaged) {
    damaged = false;
    Preferences prefs(std::make_unique<MemoryStore>(text, damaged), {});
    prefs.setInt(kMarkKey, 2);
    prefs.setInt(kMarkKey, 1);
    FUZZ_CHECK(prefs.flush());
    return *text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool damaged = false;
    const std::string written =
        loadMarkAndSave(std::string(flagtable::fuzz::asText(data, size)), damaged);
    bool damagedAgain = false;
    const std::string rewritten = loadMarkAndSave(written, damagedAgain);
    FUZZ_CHECK(!damagedAgain);
    FUZZ_CHECK(rewritten == written);
    return 0;
}
