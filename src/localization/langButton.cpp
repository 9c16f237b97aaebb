/*
 * Steps the menu through the languages and keeps the flag, the selection index and the country
 * catalogue in agreement. Flags are loaded on waking; the catalogue and the stored language are
 * picked up at the first-frame step, or at a press that comes sooner. A press moves the index,
 * shows the flag and then passes the language name to the catalogue, which stores it and reloads
 * the texts.
 */
#include "localization/langButton.h"

#include "localization/countrycode.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace flagtable {
namespace {

// The numbers are positions in the default l_languages and must follow its order. Names not listed
// here, a device language outside the six for instance, count as English at 0.
int selectionFor(const std::string& language) {
    if (language == "French") return 5;
    if (language == "Danish") return 4;
    if (language == "Norwegian") return 3;
    if (language == "Swedish") return 2;
    if (language == "Finnish") return 1;
    return 0;
}

}  // namespace

void langButton::awake() {
    // Flags set beforehand are kept; they must stand in the same order as the languages, since one
    // index serves both.
    if (!l_flags.empty()) return;
    for (const std::string& language : l_languages) {
        l_flags.push_back(runtime().resources().loadSprite("Textures/languages/" + language));
    }
}

void langButton::start() {
    bindCatalogue();
}

// Not at wake: the catalogue reads the stored language when it wakes, after the menu's canvas.
void langButton::bindCatalogue() {
    cCode = runtime().findObjectOfType<countrycode>();
    selection = selectionFor(runtime().programState<LanguageState>().m_savedLanguage);
    showFlag();
}

void langButton::BUTTON() {
    // A press in the frame the menu loads comes before this button's first-frame step.
    if (!cCode) bindCatalogue();
    // Steps from 0 up to 5 and then back to 0, so French is followed by English.
    selection = selection < 5 ? selection + 1 : 0;
    showFlag();
    const auto index = static_cast<std::size_t>(selection);
    // By now the flag has already moved on; without a catalogue only the texts and the stored
    // language stay as they were.
    if (!cCode) {
        runtime().log("Language button: no country catalogue in the scene");
        return;
    }
    if (index >= l_languages.size()) {
        runtime().log("Language button: no language at " + std::to_string(selection));
        return;
    }
    cCode->UpdateLang(l_languages[index]);
}

void langButton::showFlag() {
    GameObject* flag = gameObject().child(0);
    Image* image = flag ? flag->getComponent<Image>() : nullptr;
    const auto index = static_cast<std::size_t>(selection);
    if (image && index < l_flags.size()) image->sprite = l_flags[index];
}

}  // namespace flagtable
