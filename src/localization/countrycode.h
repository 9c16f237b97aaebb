#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/scene_object.h"

namespace flagtable {

class Image;
class TextLabel;

// The current language name, one value for the whole program run.
struct LanguageState {
    std::string m_savedLanguage;
};

// Hash and equality that let the tables be searched with a string_view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// The country catalogue: country key to code, and the texts of the current
// language keyed by code or menu key. Its tables are filled on creation, so
// every other component can use them in its first-frame step.
class countrycode : public Behaviour {
  public:
    TextTable d_codes;
    TextTable d_documentInfo;
    TextTable d_documentInfoCapital;
    std::string langCode;
    std::string result;
    Image* debug = nullptr;
    TextLabel* debug_t = nullptr;

    // A key outside the table, or one the file lacks, comes back as it was
    // given (logged once), so a bad entry shows up as English text, not a blank.
    std::string GetCountryName(std::string_view countryName);
    // Takes a country key, not a capital.
    std::string GetCapitalName(std::string_view capitalName);

    void UpdateLang(const std::string& lang);
    // The eleven menu labels and the information text.
    void updateMenuLang();
    // The label on the first child of every active "back_button".
    void updateGameLang();

    const std::string& savedLanguage() { return languageState().m_savedLanguage; }

  protected:
    void awake() override;

  private:
    LanguageState& languageState();
    std::string GetLangCode();
    void loadLocalizationFile();
    // The text at "localization/" + stem + langCode, or the English one when that is missing.
    std::string loadLocalizedText(std::string_view stem, std::string& loadedFrom);
    std::string lookup(const TextTable& table, std::string_view countryKey);
    std::string displayText(std::string_view key);
    void logOnce(std::string text);

    std::set<std::string, std::less<>> logged_;
};

}  // namespace flagtable
