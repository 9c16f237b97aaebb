/*
 * Lets the localization tests run the catalogue, the menu labels and the language button over the
 * shipped text files or over a folder that a test fills itself. TempAssets owns such a folder, and
 * CatalogueRuntime starts a test runtime over whichever root it is given, turning scene builders
 * into numbered scenes. Preferences and the device language have to be set before boot(), because
 * the catalogue picks its language while the scene comes up. Labels, logs and the saved language
 * are read afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "localization/countrycode.h"
#include "localization/langButton.h"
#include "platform/headless/headless_backend.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "support/test_runtime.h"

namespace flagtable::testing {

inline const std::filesystem::path kShippedAssets = FLAGTABLE_SOURCE_ASSET_DIR;

// The order is that of the button's selection numbers, English 0 to French 5.
inline constexpr const char* kLanguageNames[] = {"English",   "Finnish", "Swedish",
                                                 "Norwegian", "Danish",  "French"};
inline constexpr const char* kMenuLabelNames[] = {"Play Text",
                                                  "options_text",
                                                  "Menu_Text",
                                                  "t_UseNorthAmerica",
                                                  "t_UseEurope",
                                                  "t_UseAsia",
                                                  "t_UseSouthAmerica",
                                                  "t_UseAfrica",
                                                  "t_UseOceania",
                                                  "text_useCountryTrivia",
                                                  "text_useCapitalTrivia"};
// Paired by index with kMenuLabelNames: Menu_Text at index 2 shows BACK_BUTTON. An entry added to
// one list needs its partner at the same place in the other.
inline constexpr const char* kMenuKeys[] = {"PLAY_BUTTON",    "OPTIONS_BUTTON", "BACK_BUTTON",
                                            "CONTINENT_NA",   "CONTINENT_EU",   "CONTINENT_AS",
                                            "CONTINENT_SA",   "CONTINENT_AF",   "CONTINENT_OC",
                                            "TRIVIA_COUNTRY", "TRIVIA_CAPITAL"};

// Binary mode keeps carriage returns, so the text can be compared byte for byte. A file that
// cannot be opened gives an empty string.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An asset folder of the test's own, removed afterwards.
class TempAssets {
  public:
    TempAssets() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name make up the folder name, which keeps test processes
        // running side by side apart. Within one test the name is the same each time, so one
        // instance must be gone before the next is made.
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name) {
            // Parameterized tests have slashes in their names, which would otherwise become
            // subfolders.
            if (c == '/') c = '_';
        }
        root_ = std::filesystem::temp_directory_path() /
                ("flagtable-loc-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an interrupted run with the same process id may have left.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "localization");
    }
    ~TempAssets() { std::filesystem::remove_all(root_); }
    void write(const std::string& assetPath, const std::string& text) const {
        // The path is given without its extension: "localization/zelv_loc_EN" becomes
        // localization/zelv_loc_EN.txt under the root. The folder must exist already, and the
        // constructor makes only localization.
        std::ofstream(root_ / (assetPath + ".txt"), std::ios::binary) << text;
    }
    // The language button's pictures, for menu scenes over this folder.
    void copyLanguageFlags() const {
        std::filesystem::create_directories(root_ / "Textures");
        // Without the recursive option this copies the files directly in the folder and no
        // subfolders. It creates languages itself but not the Textures folder above it.
        std::filesystem::copy(kShippedAssets / "Textures/languages", root_ / "Textures/languages");
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

// A test runtime over an asset folder of the test's choice, its scenes named
// "Scene0", "Scene1"...
class CatalogueRuntime : public TestRuntime {
  public:
    using Builder = std::function<void(Scene&)>;
    CatalogueRuntime(std::filesystem::path assetRoot, std::vector<Builder> scenes)
        : TestRuntime(named(std::move(scenes)), 60, std::move(assetRoot)) {}
    CatalogueRuntime(std::filesystem::path assetRoot, Builder scene)
        : CatalogueRuntime(std::move(assetRoot), std::vector<Builder>{std::move(scene)}) {}

    // Hides the base's boot(). The extra frame runs the objects' start() steps, so these are over
    // when a test makes its first check.
    void boot() {
        TestRuntime::boot("Scene0");
        frames(1);
    }
    countrycode& catalogue() {
        auto* found = runtime->findObjectOfType<countrycode>();
        // The exception ends the test with a readable message where a null pointer would have been
        // dereferenced.
        if (!found) throw std::runtime_error("no catalogue in the scene");
        return *found;
    }
    std::string labelText(const std::string& name) {
        GameObject* object = runtime->find(name);
        // The marker carries the name, so a failed comparison tells which label was not found.
        return object && object->getComponent<TextLabel>() ? object->getComponent<TextLabel>()->text
                                                           : "<missing " + name + ">";
    }
    std::string savedLanguage() { return runtime->programState<LanguageState>().m_savedLanguage; }

  private:
    static std::vector<std::pair<std::string, TestRuntime::Builder>> named(
        std::vector<Builder> scenes) {
        std::vector<std::pair<std::string, TestRuntime::Builder>> table;
        for (auto& build : scenes)
            table.emplace_back("Scene" + std::to_string(table.size()), std::move(build));
        return table;
    }
};

inline GameObject& addLabel(GameObject& parent, const std::string& name) {
    GameObject& object = parent.createChild(name);
    // A text of its own, so that tests can tell a label nobody wrote to from one that was updated.
    object.addComponent<TextLabel>().text = "unset";
    return object;
}

inline void addCatalogue(Scene& scene) {
    scene.createRoot("catalogue").addComponent<countrycode>();
}

// The menu's text labels, the information label and the language button.
inline void menuScene(Scene& scene) {
    // Tests reach the catalogue's object as the first root and Canvas as the last, so the order of
    // the roots must stay.
    addCatalogue(scene);
    scene.createRoot("EventSystem").addComponent<EventSystem>();
    GameObject& canvas = scene.createRoot("Canvas");
    canvas.addComponent<Canvas>();
    for (const char* name : kMenuLabelNames) addLabel(canvas, name);
    addLabel(canvas, "text_info");
    GameObject& button = canvas.createChild("language");
    langButton& languages = button.addComponent<langButton>();
    button.addComponent<Button>().onClick = [&languages] { languages.BUTTON(); };
    // Must remain the button's first child, since the tests read the shown flag from child(0).
    button.createChild("flag").addComponent<Image>();
}

}  // namespace flagtable::testing
