/*
 * Runs the shipped assets through a real catalogue, once per language. Each pass boots a fresh
 * runtime with the language already stored, looks up names and capitals for the whole country
 * table, then refreshes the menu labels and reads them back. Sets gathered along the way turn
 * duplicates into size mismatches. A second test checks that each language has its flag picture.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "localization/catalogue_fixture.h"
#include "localization/country_table.h"
#include "localization/spin_text.h"

namespace flagtable {
namespace {

using testing::CatalogueRuntime;
using testing::kLanguageNames;
using testing::kMenuKeys;
using testing::kMenuLabelNames;
using testing::kShippedAssets;
using testing::menuScene;
using testing::readFile;

// Through the catalogue itself: each language loads its own file, every country
// key and menu key resolves without a log line, and the menu shows the language.
TEST(ShippedLocalization, EveryLanguageResolvesAllCountriesAndMenuKeys) {
    // Lives outside the loop because it compares languages with each other: two languages showing
    // the same play text would leave fewer than six entries.
    std::set<std::string> playTexts;
    for (const char* language : kLanguageNames) {
        SCOPED_TRACE(language);
        CatalogueRuntime t(kShippedAssets, menuScene);
        t.prefs.set(prefkeys::savedLanguage, language);
        t.boot();
        countrycode& catalogue = t.catalogue();
        const std::string suffix(languageSuffix(language));
        EXPECT_EQ(catalogue.langCode, suffix);
        EXPECT_EQ(catalogue.d_documentInfo.size(), kCountryCount + std::size(kMenuKeys));

        std::set<std::string> names;
        for (const CountryRow& row : kCountryTable) {
            const std::string name = catalogue.GetCountryName(row.key);
            const std::string capital = catalogue.GetCapitalName(row.key);
            EXPECT_FALSE(name.empty()) << row.key;
            EXPECT_FALSE(capital.empty()) << row.key;
            // A carriage return or separator here would mean the shipped file has the wrong line
            // endings or an extra field.
            EXPECT_EQ(capital.find_first_of("\r\n;"), std::string::npos) << row.key;
            names.insert(name);
        }
        EXPECT_EQ(names.size(), kCountryCount) << "two countries share a display name";

        // The labels below are read only after this refresh has written the catalogue's texts into
        // them.
        catalogue.updateMenuLang();
        std::set<std::string> labels;
        for (const char* label : kMenuLabelNames) {
            const std::string text = t.labelText(std::string("Canvas/") + label);
            EXPECT_FALSE(text.empty()) << label;
            EXPECT_NE(text, "unset") << label;
            labels.insert(text);
        }
        EXPECT_EQ(t.labelText("Canvas/text_info"),
                  readFile(kShippedAssets / ("localization/app_info_text_2018" + suffix + ".txt")));
        playTexts.insert(t.labelText("Canvas/Play Text"));
        // Checked last so that it also covers lines logged by the lookups and the label refresh.
        EXPECT_EQ(t.output.logTexts(), std::vector<std::string>{});
    }
    EXPECT_EQ(playTexts.size(), 6u) << "each language has its own file";
}

TEST(ShippedLocalization, EveryLanguageFlagPictureExists) {
    for (const char* language : kLanguageNames) {
        EXPECT_TRUE(std::filesystem::is_regular_file(
            kShippedAssets / ("Textures/languages/" + std::string(language) + ".png")))
            << language;
    }
}

}  // namespace
}  // namespace flagtable
