/*
 * Keeps typed settings in a sorted map and turns them into line-based text and back. Construction
 * with a store loads once, and parsing is all or nothing: one bad line discards the whole text and
 * asks the store to put it aside. The setters meet in `store`, which marks the map dirty, and the
 * getters in `lookup`, which checks the kind; `flush` then writes the whole map if it is dirty.
 */
#include "platform/preferences.h"

#include <sstream>

#include "platform/number_format.h"
#include "platform/text_escape.h"

namespace flagtable {
namespace {

constexpr std::string_view kHeader = "flagtable-preferences 1";

std::string_view kindName(const Preferences::Value& value) {
    // Indexed by the variant's alternative, so the order must match `Value`, as must the kind
    // letters in `serialize`.
    static constexpr std::string_view names[] = {"integer", "float", "string"};
    return names[value.index()];
}

// One line: kind letter, tab, escaped key, tab, value.
std::optional<std::pair<std::string, Preferences::Value>> parseLine(std::string_view line) {
    const auto firstTab = line.find('\t');
    // In "i\tshowInfo\t1" the tabs stand at 1 and 10, so the key is the 8 characters from 2 and
    // the value starts at 11. Without a first tab the search starts at npos and finds nothing.
    const auto secondTab = line.find('\t', firstTab == line.npos ? line.npos : firstTab + 1);
    if (firstTab != 1 || secondTab == line.npos) return std::nullopt;
    auto key = unescapeText(line.substr(2, secondTab - 2));
    const auto text = line.substr(secondTab + 1);
    if (!key || key->empty()) return std::nullopt;
    switch (line[0]) {
        case 'i':
            if (auto v = parseExactNumber<std::int32_t>(text))
                return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        case 'f':
            if (auto v = parseExactNumber<float>(text))
                return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        case 's':
            if (auto v = unescapeText(text)) return std::pair{*key, Preferences::Value{*v}};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

Preferences::Preferences(LogFn log) : log_(std::move(log)) {}

Preferences::Preferences(std::unique_ptr<PreferencesStore> store, LogFn log)
    : log_(std::move(log)), store_(std::move(store)) {
    load();
}

void Preferences::load() {
    const PreferencesStore::Loaded loaded = store_->load();
    if (loaded.refused) {
        // From here on `flush` writes nothing, while reads and changes in memory go on as usual.
        storeRefused_ = true;
        if (log_) {
            log_("Settings file " + store_->location() + " is not used (" + loaded.reason +
                 "); using the default settings, which are not saved over it");
        }
        return;
    }
    // Nothing stored yet is an ordinary first launch: the map stays empty and no line is logged.
    if (!loaded.text && !loaded.unreadable) return;
    const std::string& text = loaded.text ? *loaded.text : std::string();

    std::string problem;
    // Entries gather in a map of their own, so that a fault on a late line does not leave half a
    // file in `values_`.
    std::map<std::string, Value, std::less<>> parsed;
    if (loaded.unreadable) {
        problem = loaded.reason.empty() ? "it cannot be read" : loaded.reason;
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
                // A key that occurs twice keeps its last value.
                parsed.insert_or_assign(entry->first, entry->second);
            } else {
                problem = "line " + std::to_string(number) + " cannot be read";
            }
        }
        if (problem.empty() && number == 0) problem = "it is empty";
        // getline accepts a last line without a newline, so a value 123 cut to 12 would pass as a
        // number. `serialize` ends each line with a newline, which makes a missing one the sign of
        // a cut.
        if (problem.empty() && !text.empty() && text.back() != '\n') problem = "it is cut short";
    }
    if (problem.empty()) {
        values_ = std::move(parsed);
        return;
    }
    // `dirty_` stays false here, so nothing is saved until a setter changes a value.
    const auto kept = store_->keepDamaged();
    if (log_) {
        log_("Settings file " + store_->location() + " is damaged (" + problem + "); " +
             (kept ? "kept it as " + *kept : std::string("it could not be kept aside")) +
             " and using the default settings");
    }
}

// Null both for an absent key and for a value of another kind, so the getters fall back in either
// case. The pointer leads into `values_` and holds only while that entry is unchanged.
template <class T>
const T* Preferences::lookup(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    // The insertion succeeds once per key, which keeps repeated reads from filling the log;
    // `store` removes the key again when its value changes.
    if (log_ && reportedMismatches_.insert(std::string(key)).second) {
        log_("Preference " + std::string(key) + " holds a " + std::string(kindName(it->second)) +
             ", not the " + std::string(kindName(Value{T{}})) + " expected; using the default");
    }
    return nullptr;
}

bool Preferences::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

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
    // An equal value leaves the map clean and saves a write. Kinds are compared too, so integer 1
    // over float 1.0 is a change, and a float NaN is one each time because it equals nothing.
    if (it != values_.end() && it->second == value) return;
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    reportedMismatches_.erase(std::string(key));
    dirty_ = true;
    // Lets `flush` try again after a failed save. `failureReported_` stays set, so another failure
    // is not logged anew.
    writeFailed_ = false;
}

void Preferences::setInt(std::string_view key, std::int32_t value) {
    store(key, value);
}
void Preferences::setFloat(std::string_view key, float value) {
    store(key, value);
}
void Preferences::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

std::string Preferences::serialize(const std::map<std::string, Value, std::less<>>& values) {
    std::string text(kHeader);
    text += '\n';
    // The map is sorted by key, so equal settings give equal text whatever order they were set in.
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
    // With no store, or a refused one, there is nowhere to save to; that counts as success and
    // `dirty_` stays set.
    if (!dirty_ || !store_ || storeRefused_) return true;
    // `Runtime::runFrame` flushes in each frame, so without this a failing save would be repeated
    // every frame.
    if (writeFailed_) return false;
    std::string error;
    if (!store_->save(serialize(values_), error)) {
        if (log_ && !failureReported_) {
            log_("Could not save the settings to " + store_->location() + " (" + error +
                 "); they hold until the app closes, and each change tries again");
        }
        writeFailed_ = failureReported_ = true;
        return false;
    }
    dirty_ = false;
    failureReported_ = false;
    return true;
}

}  // namespace flagtable
