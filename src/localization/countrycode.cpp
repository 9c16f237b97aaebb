/*
 * Loads the texts of the current language and hands them out by country key or menu key. On waking
 * it settles the saved language, fills the key-to-code table, derives the file suffix and parses
 * the localization file; UpdateLang() repeats the language-dependent part and rewrites the menu
 * labels. Country lookups go in two steps, key to code and code to text, while menu texts are
 * found directly by their key. The language name lives in the program state and in the
 * preferences, and both must be written together.
 */
#include "localization/countrycode.h"

#include <array>
#include <filesystem>
#include <optional>

#include "localization/country_table.h"
#include "localization/localization_file.h"
#include "localization/spin_text.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

constexpr std::string_view kFolder = "localization/";
constexpr std::string_view kLocalizationStem = "zelv_loc";
constexpr std::string_view kInfoStem = "app_info_text_2018";
constexpr std::string_view kEnglishSuffix = "_EN";

struct MenuLabel {
    std::string_view object;
    std::string_view key;
};
constexpr std::array<MenuLabel, 11> kMenuLabels{{
    {"Play Text", "PLAY_BUTTON"},
    {"options_text", "OPTIONS_BUTTON"},
    {"Menu_Text", "BACK_BUTTON"},
    {"t_UseNorthAmerica", "CONTINENT_NA"},
    {"t_UseEurope", "CONTINENT_EU"},
    {"t_UseAsia", "CONTINENT_AS"},
    {"t_UseSouthAmerica", "CONTINENT_SA"},
    {"t_UseAfrica", "CONTINENT_AF"},
    {"t_UseOceania", "CONTINENT_OC"},
    {"text_useCountryTrivia", "TRIVIA_COUNTRY"},
    {"text_useCapitalTrivia", "TRIVIA_CAPITAL"},
}};

// Gives a path without extension: the stem "zelv_loc" with "_FI" becomes
// "localization/zelv_loc_FI".
std::string assetPath(std::string_view stem, std::string_view suffix) {
    std::string path(kFolder);
    path += stem;
    path += suffix;
    return path;
}

// Accepts null, so callers can pass the result of a find or child call straight in and test only
// the label.
TextLabel* labelOf(GameObject* object) {
    return object ? object->getComponent<TextLabel>() : nullptr;
}

}  // namespace

void countrycode::awake() {
    Preferences& prefs = runtime().prefs();
    std::string& saved = languageState().m_savedLanguage;
    if (prefs.has(prefkeys::savedLanguage)) {
        saved = prefs.get(prefkeys::savedLanguage);
    } else {
        // Stored as the device names it, even outside the six: the suffix
        // table then gives English until the players choose.
        saved = runtime().systemLanguage();
        // Written back at once, so the next run finds a stored language and no longer asks the
        // device.
        prefs.set(prefkeys::savedLanguage, saved);
    }

    d_codes.reserve(kCountryTable.size());
    for (const CountryRow& row : kCountryTable) d_codes.emplace(row.key, row.code);
    // The order matters: GetLangCode() reads the language saved above, and the loader builds its
    // path from langCode.
    langCode = GetLangCode();
    loadLocalizationFile();
}

LanguageState& countrycode::languageState() {
    return runtime().programState<LanguageState>();
}

std::string countrycode::GetLangCode() {
    return std::string(languageSuffix(languageState().m_savedLanguage));
}

// Sets loadedFrom to the path finally used, so that the caller's log messages name the right file.
// English is the fallback itself and goes to the loader without a check.
std::string countrycode::loadLocalizedText(std::string_view stem, std::string& loadedFrom) {
    Resources& resources = runtime().resources();
    loadedFrom = assetPath(stem, langCode);
    if (langCode != kEnglishSuffix) {
        // Checked first so that a missing language costs one line, not the loader's too.
        const auto file = resources.resolve(loadedFrom, ".txt");
        // With an error code passed in, is_regular_file reports failure by returning false instead
        // of throwing.
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(*file, ec)) {
            // Copied because loadedFrom is overwritten before the message is put together.
            const std::string wanted = loadedFrom;
            loadedFrom = assetPath(stem, kEnglishSuffix);
            runtime().log("Text asset " + wanted + " missing, using " + loadedFrom);
        }
    }
    // If this load fails too, the text is empty; the parser then yields no entries and lookups
    // return their keys.
    return resources.loadText(loadedFrom).value_or(std::string());
}

// Adds to the two text tables without emptying them, so a caller that changes the language must
// clear them first.
void countrycode::loadLocalizationFile() {
    std::string path;
    result = loadLocalizedText(kLocalizationStem, path);
    ParsedLocalization parsed = parseLocalizationFile(result);
    for (const std::string& problem : parsed.problems) runtime().log(path + " " + problem);
    d_documentInfo.reserve(d_documentInfo.size() + parsed.entries.size());
    d_documentInfoCapital.reserve(d_documentInfoCapital.size() + parsed.entries.size());
    // emplace keeps an entry already there, so the first of a repeated key wins.
    for (LocalizationEntry& entry : parsed.entries) {
        // The key is copied here and moved only in the next line; moving it here would leave the
        // capital table with a spent key.
        d_documentInfo.emplace(entry.key, std::move(entry.displayText));
        d_documentInfoCapital.emplace(std::move(entry.key), std::move(entry.capital));
    }
}

void countrycode::logOnce(std::string text) {
    if (logged_.contains(text)) return;
    runtime().log(text);
    // The text is moved into the set last, after the log call has used it.
    logged_.insert(std::move(text));
}

// For a country key, d_codes gives the code and the code finds the text in the given table. A miss
// at either step returns the country key itself, and the two messages tell which step failed.
std::string countrycode::lookup(const TextTable& table, std::string_view countryKey) {
    const auto code = d_codes.find(countryKey);
    if (code == d_codes.end()) {
        logOnce("Not a country key: " + std::string(countryKey));
        return std::string(countryKey);
    }
    const auto entry = table.find(code->second);
    if (entry == table.end()) {
        logOnce("No localization entry for " + code->second + " (" + std::string(countryKey) +
                ") in " + langCode);
        return std::string(countryKey);
    }
    return entry->second;
}

std::string countrycode::GetCountryName(std::string_view countryName) {
    return lookup(d_documentInfo, countryName);
}

std::string countrycode::GetCapitalName(std::string_view capitalName) {
    return lookup(d_documentInfoCapital, capitalName);
}

// For menu keys, which stand in the file under their own name and need no code. A missing one
// shows the key itself on the label.
std::string countrycode::displayText(std::string_view key) {
    const auto entry = d_documentInfo.find(key);
    if (entry != d_documentInfo.end()) return entry->second;
    logOnce("No localization entry for " + std::string(key) + " in " + langCode);
    return std::string(key);
}

void countrycode::UpdateLang(const std::string& lang) {
    // The old texts must go first: loading uses emplace, which would keep them and ignore the new
    // language. The country codes do not depend on the language and stay.
    d_documentInfo.clear();
    d_documentInfoCapital.clear();
    runtime().prefs().set(prefkeys::savedLanguage, lang);
    languageState().m_savedLanguage = lang;
    // Has to be set before loading, which picks the file by it.
    langCode = std::string(languageSuffix(lang));
    loadLocalizationFile();
    updateMenuLang();
}

void countrycode::updateMenuLang() {
    for (const MenuLabel& row : kMenuLabels) {
        // A label that is not in the scene is noted once and the remaining ones are still updated.
        if (TextLabel* label = labelOf(runtime().find(row.object))) {
            label->text = displayText(row.key);
        } else {
            logOnce("No menu label " + std::string(row.object));
        }
    }
    std::string path;
    // This replaces the raw localization text in result; the tables hold their own copies and are
    // not affected.
    result = loadLocalizedText(kInfoStem, path);
    if (TextLabel* info = labelOf(runtime().find("text_info"))) {
        info->text = result;
    } else {
        logOnce("No menu label text_info");
    }
}

void countrycode::updateGameLang() {
    for (GameObject* button : runtime().findAllWithTag("back_button")) {
        TextLabel* label = labelOf(button->child(0));
        if (!label) {
            logOnce("No label on the first child of back button " + button->name());
            continue;
        }
        label->text = displayText("BACK_BUTTON");
    }
}

}  // namespace flagtable
