/*
 * Follows the text catalogue from a saved language name to the words on the labels: which file is
 * chosen, how its lines become two tables under the same keys, and how a country name is turned
 * into a code and then into an entry. Further tests change the language while running and feed it
 * missing or malformed files. Each case boots a runtime of its own, over the shipped files or a
 * temporary folder. Many compare the complete log, so an extra line fails just as a missing one
 * does.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "localization/catalogue_fixture.h"
#include "localization/country_table.h"
#include "localization/countrycode.h"

namespace flagtable {
namespace {

using testing::addCatalogue;
using testing::addLabel;
using testing::CatalogueRuntime;
using testing::kShippedAssets;
using testing::menuScene;
using testing::readFile;
using testing::TempAssets;

struct LanguageCase {
    const char* name;
    // No value leaves the preference unset, which is the only case where the device is asked.
    std::optional<std::string> stored;
    std::string device;
    // The name is saved as it was found, and only the suffix falls back: a German device stores
    // "German" but loads the _EN file and shows "Play".
    std::string expectedName;
    std::string expectedSuffix;
    std::string expectedPlay;
};

TEST(CatalogueLanguage, ComesFromTheStoreOrOnceFromTheDevice) {
    const std::vector<LanguageCase> cases = {
        {"fresh install, Finnish device", std::nullopt, "Finnish", "Finnish", "_FI", "Pelaa"},
        {"fresh install, device outside the six", std::nullopt, "German", "German", "_EN", "Play"},
        {"stored language wins over the device", "Swedish", "Finnish", "Swedish", "_SE", "Spela"},
        {"stored name outside the six", "Klingon", "French", "Klingon", "_EN", "Play"},
        {"names compare case-sensitively", "french", "French", "french", "_EN", "Play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueRuntime t(kShippedAssets, addCatalogue);
        t.backend.recorder().language = c.device;
        if (c.stored) t.prefs.set(prefkeys::savedLanguage, *c.stored);
        t.boot();
        countrycode& catalogue = t.catalogue();
        // The default tells a preference that was never written from one with a wrong value.
        EXPECT_EQ(t.prefs.getString(prefkeys::savedLanguage.name, "<absent>"), c.expectedName);
        // The language is kept both in the preferences and in the program state, and the two must
        // agree.
        EXPECT_EQ(t.savedLanguage(), c.expectedName);
        EXPECT_EQ(catalogue.langCode, c.expectedSuffix);
        EXPECT_EQ(catalogue.d_documentInfo.at("PLAY_BUTTON"), c.expectedPlay);
        // result holds the raw text of the file loaded last, here the language file itself.
        EXPECT_EQ(catalogue.result,
                  readFile(kShippedAssets / ("localization/zelv_loc" + c.expectedSuffix + ".txt")));
        EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});
    }
}

TEST(CatalogueLanguage, LaterDeviceChangeIsIgnoredOnceStored) {
    // Each scene brings its own catalogue, so loading scene 1 makes a second one choose its
    // language again. By then "Finnish" is stored and must win over the device's "French".
    CatalogueRuntime t(kShippedAssets, {addCatalogue, addCatalogue});
    t.backend.recorder().language = "Finnish";
    t.boot();
    t.backend.recorder().language = "French";
    t.runtime->loadScene(1);
    t.runtime->runFrame();
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "Finnish");
    EXPECT_EQ(t.catalogue().langCode, "_FI");
    EXPECT_EQ(t.catalogue().GetCountryName("Finland"), "Suomi");
}

// Reads the catalogue in its first-frame step, from an object woken before the catalogue's.
class EarlyReader : public Behaviour {
  public:
    std::string seen;

  protected:
    void start() override {
        seen = runtime().findObjectOfType<countrycode>()->GetCountryName("France");
    }
};

TEST(CatalogueLanguage, TablesAreReadyForEveryFirstFrameStep) {
    EarlyReader* reader = nullptr;
    CatalogueRuntime t(kShippedAssets, [&](Scene& s) {
        // Created ahead of the catalogue: if the catalogue filled its tables only in its own
        // start(), they would still be empty when this reader looks.
        reader = &s.createRoot("reader").addComponent<EarlyReader>();
        addCatalogue(s);
    });
    t.prefs.set(prefkeys::savedLanguage, "French");
    t.boot();
    EXPECT_EQ(reader->seen, "France");
    EXPECT_EQ(t.catalogue().d_codes.size(), kCountryCount);
    // "France" is both the key and its French text, and a key that is not found comes back as
    // given. The seen text alone therefore cannot tell a hit from a miss, but the empty log can,
    // since a miss writes a line.
    EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});
}

struct Entry {
    std::string key;
    std::string display;
    std::string capital;
};

struct FileCase {
    const char* name;
    std::string text;
    std::vector<Entry> entries;  // everything the file yields
};

// The cases fix how a file is cut. A line counts only when a line feed ends it, the first line is
// dropped whatever it holds, and the fields are key, display text and capital. Only the display
// text is altered, by upper-casing its first character: "FRA;éire;paris" gives "Éire" and "paris".
// A carriage return before the line feed belongs to the third field, hence "Helsinki\r".
TEST(CatalogueFile, LinesAndFieldsFollowTheFileRules) {
    // Upper-casing has to work on whole characters, not bytes, as å, é, č and ε take two bytes
    // each in UTF-8. A first character without case, as in "1st" or "'s-land", is left alone.
    const std::vector<FileCase> cases = {
        {"final line feed keeps the last entry",
         "KEY;Text;Capital\nFIN;Finland;Helsinki\nSWE;Sweden;Stockholm\n",
         {{"FIN", "Finland", "Helsinki"}, {"SWE", "Sweden", "Stockholm"}}},
        {"no final line feed loses the last line",
         "KEY;Text;Capital\nFIN;Finland;Helsinki\nSWE;Sweden;Stockholm",
         {{"FIN", "Finland", "Helsinki"}}},
        {"carriage return stays in the capital only",
         "KEY;Text;Capital\r\nFIN;finland;Helsinki\r\nPLAY_BUTTON;play;Play\r\n",
         {{"FIN", "Finland", "Helsinki\r"}, {"PLAY_BUTTON", "Play", "Play\r"}}},
        {"header is no entry even with three fields",
         "FIN;Header;Header\nSWE;Sweden;Stockholm\n",
         {{"SWE", "Sweden", "Stockholm"}}},
        {"first character upper-cased, capital as written",
         "KEY;Text;Capital\nALA;åland;maarianhamina\nFRA;éire;paris\nCZE;čechy;praha\n"
         "GRC;ελλάδα;αθήνα\nPLAY_BUTTON;1st;x\nOPTIONS_BUTTON;'s-land;x\n",
         {{"ALA", "Åland", "maarianhamina"},
          {"FRA", "Éire", "paris"},
          {"CZE", "Čechy", "praha"},
          {"GRC", "Ελλάδα", "αθήνα"},
          {"PLAY_BUTTON", "1st", "x"},
          {"OPTIONS_BUTTON", "'s-land", "x"}}},
        {"nothing trimmed, further fields ignored",
         "KEY;Text;Capital\nFIN; finland ;Helsinki ;extra;more\n",
         {{"FIN", " finland ", "Helsinki "}}},
        {"empty file", "", {}},
        {"header only", "KEY;Text;Capital\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAssets assets;
        assets.write("localization/zelv_loc_EN", c.text);
        CatalogueRuntime t(assets.root(), addCatalogue);
        t.prefs.set(prefkeys::savedLanguage, "English");
        t.boot();
        const countrycode& catalogue = t.catalogue();
        EXPECT_EQ(catalogue.result, c.text);
        // Comparing the sizes first makes an entry that the case does not list fail too; the loop
        // below looks only at the listed ones.
        EXPECT_EQ(catalogue.d_documentInfo.size(), c.entries.size());
        EXPECT_EQ(catalogue.d_documentInfoCapital.size(), c.entries.size());
        for (const auto& e : c.entries) {
            // An ASSERT, because at() would throw on a key that is not there.
            ASSERT_TRUE(catalogue.d_documentInfo.contains(e.key)) << e.key;
            EXPECT_EQ(catalogue.d_documentInfo.at(e.key), e.display);
            EXPECT_EQ(catalogue.d_documentInfoCapital.at(e.key), e.capital);
        }
    }
}

TEST(CatalogueLookup, CountryKeysMapThroughTheTableCaseSensitively) {
    TempAssets assets;
    // The texts differ from the lookup names, so a name merely handed back would be noticed.
    // "Finland" leads to FIN and from there to "Suomi" or "Helsingfors", and "Jordan" leads to
    // HKJ.
    assets.write("localization/zelv_loc_EN",
                 "KEY;Text;Capital\nFIN;Suomi;Helsingfors\nHKJ;Jordanie;Amman\n"
                 "STP;São Tomé;São Tomé\n");
    CatalogueRuntime t(assets.root(), addCatalogue);
    t.boot();
    countrycode& catalogue = t.catalogue();

    EXPECT_EQ(catalogue.GetCapitalName("Finland"), "Helsingfors");
    EXPECT_EQ(catalogue.GetCountryName("Finland"), "Suomi");
    EXPECT_EQ(catalogue.GetCountryName("Jordan"), "Jordanie") << "special code";
    EXPECT_EQ(catalogue.GetCapitalName("São Tomé And Príncipe"), "São Tomé");
    EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});

    // Unknown keys and keys without an entry come back as given, logged once each.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(catalogue.GetCountryName("finland"), "finland");
        EXPECT_EQ(catalogue.GetCapitalName("FINLAND"), "FINLAND");
        EXPECT_EQ(catalogue.GetCountryName("Finland "), "Finland ");
        // Sweden is a known country without an entry in this file. The caller gets the name back
        // and not the code, while the log names both.
        EXPECT_EQ(catalogue.GetCountryName("Sweden"), "Sweden");
        EXPECT_EQ(catalogue.GetCapitalName("Sweden"), "Sweden");
    }
    // Ten lookups leave four lines. The second round adds none, and asking for Sweden's capital
    // adds none either, because its name has already reported the same entry.
    EXPECT_EQ(t.output.logTexts(), (std::vector<std::string>{
                                       "Not a country key: finland",
                                       "Not a country key: FINLAND",
                                       "Not a country key: Finland ",
                                       "No localization entry for SWE (Sweden) in _EN",
                                   }));
}

TEST(CatalogueBadData, MissingLanguageFileFallsBackToEnglishWithOneLine) {
    TempAssets assets;
    assets.write("localization/zelv_loc_EN", "KEY;Text;Capital\nFIN;Finland;Helsinki\n");
    assets.write("localization/app_info_text_2018_EN", "About");
    assets.copyLanguageFlags();
    CatalogueRuntime t(assets.root(), menuScene);
    t.prefs.set(prefkeys::savedLanguage, "Finnish");
    t.boot();
    // The suffix stays that of the chosen language although English text was loaded. The
    // information text is therefore also looked for under _FI first.
    EXPECT_EQ(t.catalogue().langCode, "_FI");
    EXPECT_EQ(t.catalogue().GetCountryName("Finland"), "Finland");
    EXPECT_EQ(t.output.logTexts(),
              std::vector<std::string>{
                  "Text asset localization/zelv_loc_FI missing, using localization/zelv_loc_EN"});

    // Drops the line from the boot, so that the checks below see only what the menu refresh
    // writes.
    t.output.logs.clear();
    t.catalogue().updateMenuLang();
    EXPECT_EQ(t.labelText("text_info"), "About");
    EXPECT_EQ(t.labelText("Play Text"), "PLAY_BUTTON") << "a menu key without entry shows itself";
    const auto logs = t.output.logTexts();
    ASSERT_FALSE(logs.empty());
    // Only the last line is compared. This file has no menu keys, so lines about those may come
    // before it, and the information text is loaded after the labels.
    EXPECT_EQ(logs.back(),
              "Text asset localization/app_info_text_2018_FI missing, using "
              "localization/app_info_text_2018_EN");
}

TEST(CatalogueBadData, NoFileAtAllLeavesEmptyTablesAndKeys) {
    TempAssets assets;
    // The folder holds no text files, so both the Danish file and the English one behind it are
    // missing.
    CatalogueRuntime t(assets.root(), addCatalogue);
    t.prefs.set(prefkeys::savedLanguage, "Danish");
    t.boot();
    EXPECT_TRUE(t.catalogue().d_documentInfo.empty());
    // The country codes do not come from the language files. The table is full even here, which is
    // how the last log line can name DNK.
    EXPECT_EQ(t.catalogue().d_codes.size(), kCountryCount);
    EXPECT_EQ(t.catalogue().GetCountryName("Denmark"), "Denmark");
    // The order counts: first the chosen file, then the English one, and last the lookup that
    // found no entry.
    EXPECT_EQ(t.output.logTexts(),
              (std::vector<std::string>{
                  "Text asset localization/zelv_loc_DK missing, using localization/zelv_loc_EN",
                  "Missing text asset: localization/zelv_loc_EN",
                  "No localization entry for DNK (Denmark) in _DK"}));
}

TEST(CatalogueBadData, ShortLinesAreSkippedAndTheFirstOfARepeatedKeyWins) {
    TempAssets assets;
    assets.write("localization/zelv_loc_EN",
                 "KEY;Text;Capital\n"
                 "FIN;Finland;Helsinki\n"
                 "SWE;Sweden\n"
                 "\n"
                 "FIN;Suomi;Helsingfors\n"
                 "NOR;Norway;Oslo\n");
    CatalogueRuntime t(assets.root(), addCatalogue);
    t.boot();
    countrycode& catalogue = t.catalogue();
    EXPECT_EQ(catalogue.GetCountryName("Finland"), "Finland");
    EXPECT_EQ(catalogue.GetCapitalName("Finland"), "Helsinki");
    EXPECT_EQ(catalogue.GetCapitalName("Norway"), "Oslo") << "lines after a bad one still count";
    // FIN and NOR remain; the short line, the blank one and the repeated key add nothing.
    EXPECT_EQ(catalogue.d_documentInfo.size(), 2u);
    EXPECT_EQ(t.output.logTexts(),
              (std::vector<std::string>{
                  "localization/zelv_loc_EN line 3: fewer than three ';'-separated fields, skipped",
                  "localization/zelv_loc_EN line 4: fewer than three ';'-separated fields, skipped",
                  "localization/zelv_loc_EN line 5: key \"FIN\" already on line 2, skipped"}));
}

TEST(CatalogueLanguageChange, ReloadsTheTablesAndLeavesTheCountryTable) {
    TempAssets assets;
    assets.write("localization/zelv_loc_EN",
                 "KEY;Text;Capital\nFIN;Finland;Helsinki\nONLY_EN;English only;x\n");
    assets.write("localization/zelv_loc_SE", "KEY;Text;Capital\nFIN;Finland;Helsingfors\n");
    assets.write("localization/zelv_loc_FR", "KEY;Text;Capital\nFIN;finlande;Helsinki\n");
    assets.write("localization/app_info_text_2018_FR", "À propos");
    assets.copyLanguageFlags();
    CatalogueRuntime t(assets.root(), testing::menuScene);
    t.boot();
    countrycode& catalogue = t.catalogue();
    // A copy taken before the changes, for the comparison at the end.
    const TextTable codes = catalogue.d_codes;

    // One call saves the name, replaces both tables and refreshes the menu's labels; the checks
    // cover each of these in turn.
    catalogue.UpdateLang("Swedish");
    EXPECT_EQ(t.prefs.getString("savedLanguage"), "Swedish");
    EXPECT_EQ(t.savedLanguage(), "Swedish");
    EXPECT_EQ(catalogue.langCode, "_SE");
    EXPECT_EQ(catalogue.GetCapitalName("Finland"), "Helsingfors");
    EXPECT_FALSE(catalogue.d_documentInfo.contains("ONLY_EN")) << "old entries are emptied";

    catalogue.UpdateLang("French");
    // The file has "finlande", so the first character is upper-cased on a reload as well.
    EXPECT_EQ(catalogue.GetCountryName("Finland"), "Finlande");
    EXPECT_EQ(catalogue.GetCapitalName("Finland"), "Helsinki");
    // Language files and information texts share this one field, so after a change of language it
    // no longer holds the text the tables were read from.
    EXPECT_EQ(catalogue.result, "À propos") << "the menu refresh loads the information text last";
    EXPECT_EQ(t.labelText("Canvas/text_info"), "À propos");
    EXPECT_EQ(catalogue.d_codes, codes);
}

// A game scene: back buttons with a labelled first child, some of them inactive or untagged.
void gameScene(Scene& s, int activeBackButtons) {
    addCatalogue(s);
    GameObject& canvas = s.createRoot("Canvas");
    for (int i = 0; i < activeBackButtons; ++i) {
        GameObject& button = canvas.createChild("back " + std::to_string(i));
        button.setTag("back_button");
        addLabel(button, "label");
        // Stays "unset" in the tests, which shows that only the first child is written to.
        addLabel(button, "second child");
    }
    GameObject& hidden = canvas.createChild("hidden back");
    hidden.setTag("back_button");
    addLabel(hidden, "label");
    // Tagged like the others but inactive, so the update has to pass it by.
    hidden.setActive(false);
    GameObject& untagged = canvas.createChild("other button");
    addLabel(untagged, "label");
}

TEST(CatalogueBackButtons, EveryActiveTaggedObjectGetsTheBackText) {
    // With no back button at all the update must neither fail nor log anything.
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE("active back buttons: " + std::to_string(count));
        CatalogueRuntime t(kShippedAssets, [count](Scene& s) { gameScene(s, count); });
        t.prefs.set(prefkeys::savedLanguage, "Norwegian");
        t.boot();
        t.catalogue().updateGameLang();
        for (int i = 0; i < count; ++i) {
            const std::string button = "Canvas/back " + std::to_string(i);
            EXPECT_EQ(t.labelText(button + "/label"), "Tilbake");
            EXPECT_EQ(t.labelText(button + "/second child"), "unset");
        }
        EXPECT_EQ(t.labelText("Canvas/other button/label"), "unset");
        GameObject* hidden = nullptr;
        // The hidden button is inactive, so it is picked out by walking over the objects and not
        // through labelText().
        t.runtime->forEachObject([&](GameObject& o) {
            if (o.name() == "hidden back") hidden = &o;
        });
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->child(0)->getComponent<TextLabel>()->text, "unset");
        EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});
    }
}

TEST(CatalogueBackButtons, ABackButtonWithoutLabelIsSkippedWithOneLine) {
    CatalogueRuntime t(kShippedAssets, [](Scene& s) {
        gameScene(s, 1);
        // Tagged but without children, so there is no first child to carry a label.
        s.createRoot("bare back").setTag("back_button");
    });
    t.boot();
    t.catalogue().updateGameLang();
    // Meets the same bare button again and must not log it a second time. The proper button is
    // still updated although the bare one is skipped.
    t.catalogue().updateGameLang();
    EXPECT_EQ(t.labelText("Canvas/back 0/label"), "Back");
    EXPECT_EQ(t.output.logTexts(),
              std::vector<std::string>{"No label on the first child of back button bare back"});
}

}  // namespace
}  // namespace flagtable
