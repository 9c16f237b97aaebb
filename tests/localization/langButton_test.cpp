/*
 * Presses the menu's language button and checks what has to change together: the selection number,
 * the flag picture, the saved language and the menu's texts. press() clicks through the runtime
 * and so takes the button's own click handler, and view() then gathers what the menu shows into
 * one value. The scenes run over the shipped texts, so the expected words are those of the real
 * files. A saved name that matches none of the six languages opens the button at 0, English.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/catalogue_fixture.h"
#include "localization/langButton.h"
#include "localization/spin_text.h"

namespace flagtable {
namespace {

using testing::CatalogueRuntime;
using testing::kShippedAssets;
using testing::menuScene;
using testing::readFile;

struct MenuView {
    int selection;
    std::string flag;  // sprite path on the button's first child
    std::string play;
    std::string back;
    std::string info;
};

MenuView view(CatalogueRuntime& t) {
    GameObject* button = t.runtime->find("Canvas/language");
    const auto& sprite = button->child(0)->getComponent<Image>()->sprite;
    return {button->getComponent<langButton>()->selection, sprite ? sprite->path : "<none>",
            t.labelText("Canvas/Play Text"), t.labelText("Canvas/Menu_Text"),
            t.labelText("Canvas/text_info")};
}

// The expected text is read from the shipped file, "_FI" giving app_info_text_2018_FI.txt, so a
// change to its wording needs no change here.
std::string info(const std::string& suffix) {
    return readFile(kShippedAssets / ("localization/app_info_text_2018" + suffix + ".txt"));
}

void press(CatalogueRuntime& t) {
    // A click that is not taken fails here, and not later as a menu that did not change.
    ASSERT_TRUE(t.runtime->click(*t.runtime->find("Canvas/language")));
}

struct Step {
    std::string language;
    std::string suffix;
    std::string play;
    std::string back;
};

TEST(LanguageButton, PressesCycleThroughTheSixAndRewriteTheMenu) {
    // Each row is what the menu must show after one more press, starting from English. The sixth
    // press comes back to English and the seventh shows that the cycle goes on from there.
    const std::vector<Step> cycle = {
        {"Finnish", "_FI", "Pelaa", "Takaisin"},  {"Swedish", "_SE", "Spela", "Tillbaka"},
        {"Norwegian", "_NO", "Spill", "Tilbake"}, {"Danish", "_DK", "Spil", "Tilbage"},
        {"French", "_FR", "Jouer", "Retour"},     {"English", "_EN", "Play", "Back"},
        {"Finnish", "_FI", "Pelaa", "Takaisin"},
    };
    CatalogueRuntime t(kShippedAssets, menuScene);
    t.prefs.set(prefkeys::savedLanguage, "English");
    t.boot();
    EXPECT_EQ(view(t).selection, 0);
    EXPECT_EQ(view(t).flag, "Textures/languages/English");

    int expectedSelection = 0;
    for (const auto& step : cycle) {
        SCOPED_TRACE(step.language);
        press(t);
        // French is 5, and the next press gives (5 + 1) % 6 = 0, English.
        expectedSelection = (expectedSelection + 1) % 6;
        const MenuView v = view(t);
        EXPECT_EQ(v.selection, expectedSelection);
        EXPECT_EQ(v.flag, "Textures/languages/" + step.language);
        EXPECT_EQ(t.prefs.getString("savedLanguage"), step.language);
        // The preference and the program state must both follow each press.
        EXPECT_EQ(t.savedLanguage(), step.language);
        EXPECT_EQ(v.play, step.play);
        EXPECT_EQ(v.back, step.back);
        EXPECT_EQ(v.info, info(step.suffix));
        EXPECT_EQ(t.catalogue().result, info(step.suffix));
    }
    EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});
}

struct OpeningCase {
    std::string stored;
    int selection;
    std::string flag;
};

TEST(LanguageButton, OpensOnTheStoredLanguage) {
    // Names must match exactly: "Danish" opens at 4, but "danish" opens at 0 with the English
    // flag, just as "Klingon" does.
    const std::vector<OpeningCase> cases = {
        {"English", 0, "English"},     {"Finnish", 1, "Finnish"}, {"Swedish", 2, "Swedish"},
        {"Norwegian", 3, "Norwegian"}, {"Danish", 4, "Danish"},   {"French", 5, "French"},
        {"Klingon", 0, "English"},     {"danish", 0, "English"},  {"", 0, "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stored \"" + c.stored + "\"");
        CatalogueRuntime t(kShippedAssets, menuScene);
        t.prefs.set(prefkeys::savedLanguage, c.stored);
        t.boot();
        EXPECT_EQ(view(t).selection, c.selection);
        EXPECT_EQ(view(t).flag, "Textures/languages/" + c.flag);
    }
}

TEST(LanguageButton, UnknownStoredNameShowsEnglishAndFirstPressPicksFinnish) {
    CatalogueRuntime t(kShippedAssets, menuScene);
    t.backend.recorder().language = "German";  // a fresh install on a device outside the six
    t.boot();
    t.catalogue().updateMenuLang();  // as the menu's scene controller does at its start
    // Showing English does not change the saved name; "German" stays until a language is picked.
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "German");
    EXPECT_EQ(view(t).play, "Play");
    EXPECT_EQ(view(t).info, info("_EN"));
    // The button stands at 0 for the unknown name, so the press moves to 1 and saves "Finnish"
    // over "German".
    press(t);
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "Finnish");
    EXPECT_EQ(view(t).selection, 1);
    EXPECT_EQ(view(t).play, "Pelaa");
}

TEST(LanguageButton, DanishOpensOnSelectionFourAndTheDanishSpinText) {
    CatalogueRuntime t(kShippedAssets, menuScene);
    t.prefs.set(prefkeys::savedLanguage, "Danish");
    t.boot();
    EXPECT_EQ(view(t).selection, 4);
    EXPECT_EQ(view(t).flag, "Textures/languages/Danish");
    // The suffix is worked out from the preferences alone, without asking the catalogue: "Danish"
    // gives the suffix that picks the Danish text.
    EXPECT_EQ(spinTextFor(savedLanguageSuffix(t.prefs)),
              "Mens kloden snurrer, \nfortsætte med at spille brætspillet");
}

TEST(LanguageButton, FlagsSetByTheSceneDataAreKept) {
    std::shared_ptr<const Sprite> custom;
    CatalogueRuntime t(kShippedAssets, [&](Scene& s) {
        menuScene(s);
        // menuScene() creates Canvas last, so it is the last root here.
        auto* button = s.roots().back()->findChild("language")->getComponent<langButton>();
        for (int i = 0; i < 6; ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->path = "custom " + std::to_string(i);
            // Filled while the scene is being built, so the list is complete before the button
            // starts. A list that already has pictures must not be replaced by the shipped ones.
            button->l_flags.push_back(sprite);
        }
    });
    t.prefs.set(prefkeys::savedLanguage, "Swedish");
    t.boot();
    // Swedish is selection 2 and so shows "custom 2"; the press moves on to 3.
    EXPECT_EQ(view(t).flag, "custom 2");
    press(t);
    EXPECT_EQ(view(t).flag, "custom 3");
}

TEST(LanguageButton, PressWithoutCatalogueOnlyMovesTheFlag) {
    CatalogueRuntime t(kShippedAssets, [](Scene& s) {
        menuScene(s);
        // An inactive object does not wake, so the scene has a catalogue that neither reads the
        // language nor can be found by the button.
        s.roots().front()->setActive(false);  // the catalogue's object
    });
    t.prefs.set(prefkeys::savedLanguage, "French");
    t.boot();
    // No catalogue woke, so no language was read: the button starts at English.
    EXPECT_EQ(view(t).selection, 0);
    press(t);
    EXPECT_EQ(view(t).selection, 1);
    EXPECT_EQ(view(t).flag, "Textures/languages/Finnish");
    // Selection and flag have moved on to Finnish, but saving goes through the catalogue, so the
    // stored name remains.
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "French");
    EXPECT_EQ(t.output.logTexts(),
              std::vector<std::string>{"Language button: no country catalogue in the scene"});
}

}  // namespace
}  // namespace flagtable
