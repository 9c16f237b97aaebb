#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/file_preferences_store.h"
#include "platform/preferences.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

struct PreferencesFile : ::testing::Test {
    fs::path folder;
    fs::path file;
    std::vector<std::string> logs;
    Preferences::LogFn log = [this](std::string_view t) { logs.emplace_back(t); };

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("flagtable-prefs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        file = folder / "sub" / FilePreferencesStore::kFileName;
    }
    void TearDown() override { fs::remove_all(folder); }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PreferencesFile, KeysHaveTheirKindsAndDefaults) {
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_FALSE(prefs.has(prefkeys::useEurope));
    EXPECT_EQ(prefs.get(prefkeys::useEurope), 0);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX), 1.0f);
    EXPECT_EQ(prefs.get(prefkeys::volumeMusicLoopAndStart), 0.8f);
    EXPECT_EQ(prefs.get(prefkeys::volumeMusicLoopAndStart, 0.0f), 0.0f);
    EXPECT_EQ(prefs.get(prefkeys::savedLanguage), "English");
    EXPECT_EQ(prefs.getInt("PlayerAmount"), 0);
    EXPECT_EQ(prefs.getString("lastScene"), "");
    prefs.set(prefkeys::playerAmount, 4);
    EXPECT_TRUE(prefs.has(prefkeys::playerAmount));
    EXPECT_EQ(prefs.get(prefkeys::playerAmount), 4);
    EXPECT_FALSE(prefs.has("playeramount")) << "keys are case-sensitive";
}

TEST_F(PreferencesFile, ValuesSurviveAReopenExactly) {
    const float awkward = 0.1f + 0.2f;
    {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        prefs.set(prefkeys::useAsia, 1);
        prefs.set(prefkeys::volumeMusicRound, awkward);
        prefs.set(prefkeys::savedLanguage, "Norwegian");
        prefs.setString("odd\tkey", "line\nbreak \\ tab\t");
        prefs.setInt("min", INT32_MIN);
        ASSERT_TRUE(prefs.flush());
        EXPECT_FALSE(prefs.dirty());
    }
    Preferences again(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_EQ(again.get(prefkeys::useAsia), 1);
    const float back = again.get(prefkeys::volumeMusicRound);
    EXPECT_EQ(std::memcmp(&back, &awkward, sizeof back), 0);
    EXPECT_EQ(again.get(prefkeys::savedLanguage), "Norwegian");
    EXPECT_EQ(again.getString("odd\tkey"), "line\nbreak \\ tab\t");
    EXPECT_EQ(again.getInt("min"), INT32_MIN);
    EXPECT_TRUE(logs.empty());

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by the user only";
}

TEST_F(PreferencesFile, AKindMismatchReadsTheDefaultAndSaysSoOnce) {
    Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
    prefs.setInt("volumeSFX", 1);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX), 1.0f);
    EXPECT_EQ(prefs.get(prefkeys::volumeSFX, 0.25f), 0.25f);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0],
              "Preference volumeSFX holds a integer, not the float expected; using the default");
}

TEST_F(PreferencesFile, ADamagedFileIsKeptAsideAndDefaultsUsed) {
    const std::string good = "flagtable-preferences 1\ni\tuseEurope\t1\n";
    for (const std::string& damaged :
         {std::string("garbage"), good + "i\tuseAsia\tnot a number\n", good + "x\tk\tv\n",
          good.substr(0, good.size() - 3), std::string("\0\0\0", 3), good + "s\tk\tbad\\q\n"}) {
        logs.clear();
        writeFile(damaged);
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        EXPECT_FALSE(prefs.has(prefkeys::useEurope)) << damaged;
        ASSERT_EQ(logs.size(), 1u) << damaged;
        EXPECT_NE(logs[0].find("is damaged"), std::string::npos);
        EXPECT_EQ(readFile(file.string() + ".damaged"), damaged);
        prefs.set(prefkeys::useOceania, 1);
        ASSERT_TRUE(prefs.flush());
        Preferences reread(std::make_unique<FilePreferencesStore>(file), log);
        EXPECT_EQ(reread.get(prefkeys::useOceania), 1);
        EXPECT_EQ(logs.size(), 1u) << "the new file is good";
        fs::remove(file);
    }
}

TEST_F(PreferencesFile, AnInterruptedWriteLeavesTheOldSettings) {
    {
        Preferences prefs(std::make_unique<FilePreferencesStore>(file), log);
        prefs.set(prefkeys::useAfrica, 1);
        ASSERT_TRUE(prefs.flush());
    }
    auto store = std::make_unique<FilePreferencesStore>(file);
    FilePreferencesStore& crashing = *store;
    Preferences prefs(std::move(store), log);
    prefs.set(prefkeys::useAfrica, 0);
    prefs.set(prefkeys::savedLanguage, "French");
    crashing.simulateCrashDuringNextWrite(20);
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(logs.size(), 1u);
    Preferences afterCrash(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_EQ(afterCrash.get(prefkeys::useAfrica), 1);
    EXPECT_FALSE(afterCrash.has(prefkeys::savedLanguage));
    EXPECT_EQ(logs.size(), 1u) << "the half-written temporary file is not read";

    prefs.set(prefkeys::useAsia, 1);
    EXPECT_TRUE(prefs.flush()) << "the next change writes again";
    Preferences recovered(std::make_unique<FilePreferencesStore>(file), log);
    EXPECT_EQ(recovered.get(prefkeys::savedLanguage), "French");
}

TEST_F(PreferencesFile, AnUnwritableFolderIsReportedOnceNotEveryFrame) {
    fs::create_directories(folder);
    std::ofstream(folder / "plain") << "x";
    Preferences prefs(
        std::make_unique<FilePreferencesStore>(folder / "plain" / FilePreferencesStore::kFileName),
        log);  // its folder is a file
    prefs.set(prefkeys::useAsia, 1);
    EXPECT_FALSE(prefs.flush());
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(prefs.get(prefkeys::useAsia), 1) << "the value still holds in memory";
}

}  // namespace
}  // namespace flagtable
