/*
 * Damages one asset at a time and checks that the program reports it and still runs to its planned
 * end. Each table row names the asset, the damage, the way of playing that brings the asset into
 * use and the text the output must hold. The fixture copies the asset folder and applies the
 * damage to the copy; the test then starts the real program on it with a scripted session and
 * searches the captured output. The desktop rows are compiled only with SDL and are skipped where
 * xvfb-run is not installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "faults/program_run.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;

// LongMapNames differs from the rest: the file stays well formed, and the trouble moves on to the
// flag names read from it.
enum class Change { Remove, Truncate, RandomBytes, Directory, LinkLoop, Unreadable, LongMapNames };

// How the program is run: which scene, how long, which input.
enum class Play { Menu, Links, FlagQuestion, Quiz };

// One row of a fault table. Both texts are searched for in the output as a whole, so they must be
// specific enough not to match an unrelated message.
struct AssetFault {
    std::string name;
    std::string asset;  // below the asset folder
    Change change;
    Play play;
    std::string expected;    // a line of the output holds this
    std::string unexpected;  // and none this, when given
    // Lets GoogleTest show the case name in its reports; without a printer it falls back to
    // dumping the object's bytes.
    friend void PrintTo(const AssetFault& fault, std::ostream* out) { *out << fault.name; }
};

// One more than the 255 bytes that common Linux file systems allow for a name. Like kLoop, it is
// used in the tables below; objects in one source file are initialised in the order of their
// definition, so both must stay above those tables.
const std::string kLongName(256, 'A');
const std::string kLoop = "cannot be opened: Too many levels of symbolic links";

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read right after.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads a little-endian number from its highest byte down: the bytes 10 01 00 00 (hex) give 0x110,
// or 272. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the
// higher bits. The caller must make sure that four bytes exist at `at`.
std::uint32_t u32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The inverse of u32At: it overwrites four bytes in place, lowest first, and leaves the length of
// the string as it was.
void putU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A well-formed map whose every name is 256 'A's longer: a file name component
// of a flag too long for the file system (tools/map/FORMAT.md has the layout).
std::string withLongNames(const std::string& map) {
    // The string table starts at byte 16 + 44 = 60, and its entry count is read from byte 40.
    constexpr std::size_t kHeader = 16, kStringTable = kHeader + 44;
    const std::uint32_t count = u32At(map, kHeader + 24);
    std::string strings;
    std::size_t at = kStringTable;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry is a two-byte length, low byte first, followed by that many bytes without a
        // terminator.
        const std::size_t size =
            static_cast<unsigned char>(map[at]) | static_cast<unsigned char>(map[at + 1]) << 8;
        const std::string name = kLongName + map.substr(at + 2, size);
        // A name of 8 bytes becomes 264 = 0x0108 and is stored as 08 01. The length field holds
        // two bytes, so a name with its prefix must stay below 65536.
        strings += static_cast<char>(name.size() & 0xff);
        strings += static_cast<char>(name.size() >> 8);
        strings += name;
        at += 2 + size;
    }
    // Skips the padding that fills the old table up to a multiple of four: after 30 bytes of
    // entries, 2 more are passed over. The outer % 4 makes the skip 0 instead of 4 when the table
    // already ends on the boundary.
    at += (4 - (at - kStringTable) % 4) % 4;
    // The new table needs the same alignment for the data behind it. As each name grows by 256, a
    // multiple of four, the padding comes out as long as before.
    strings.append((4 - strings.size() % 4) % 4, '\0');
    std::string out = map.substr(0, kStringTable) + strings + map.substr(at);
    // The header holds the payload's size at byte 8 and its checksum at byte 12. Both must match
    // the longer payload, or the map itself would be refused and the long flag names would not be
    // reached.
    putU32(out, 8, static_cast<std::uint32_t>(out.size() - kHeader));
    const auto* payload = reinterpret_cast<const std::uint8_t*>(out.data()) + kHeader;
    // The checksum covers only what follows the header, so writing these two header fields does
    // not alter it. `payload` stays valid because putU32 does not resize the string.
    putU32(out, 12, worldMapChecksum({payload, out.size() - kHeader}));
    return out;
}

void apply(Change change, const fs::path& file) {
    // A fixed seed gives the same bytes on each run, so a failing RandomBytes case can be
    // repeated.
    std::mt19937 random(7);
    switch (change) {
        case Change::Remove:
            fs::remove(file);
            break;
        case Change::Truncate:
            // Keeps a third of the file plus one byte, so 9000 bytes become 3001 and a file with
            // content does not end up empty. The old content is read in full before writeBytes
            // opens the file and clears it.
            writeBytes(file, readBytes(file).substr(0, fs::file_size(file) / 3 + 1));
            break;
        case Change::RandomBytes: {
            std::string bytes(4096, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            writeBytes(file, bytes);
            break;
        }
        case Change::Directory:
            fs::remove(file);
            // The path still exists under the asset's name but is now a folder, with another
            // folder in it.
            fs::create_directories(file / "inside");
            break;
        case Change::LinkLoop:
            // The \"beside\" cases name a path that need not exist yet; remove() then just returns
            // false, and the link is added next to the real file.
            fs::remove(file);
            // The target is the bare file name, which is resolved in the link's own folder, so the
            // link leads back to itself.
            fs::create_symlink(file.filename(), file);
            break;
        case Change::Unreadable:
            // Root can read the file all the same, which is why SetUp skips this case for it.
            fs::permissions(file, fs::perms::none);
            break;
        case Change::LongMapNames:
            writeBytes(file, withLongNames(readBytes(file)));
            break;
    }
}

// The runner's arguments, script and end for a way of playing.
struct Session {
    // The script's dump is set 0.1 seconds before `seconds` in each session. The headless test
    // works out the time of its end line from that distance, so the two must be changed together.
    std::string args;
    std::string script;
    double seconds;
};

Session sessionFor(Play play) {
    switch (play) {
        case Play::Menu:
            return {"--trace", "at 2.9 dump\n", 3};
        case Play::Links:
            return {"--trace", "at 3.5 click Home Link\nat 3.9 dump\n", 4};
        // The tap comes at 301 seconds of the session's own time, so this way of playing needs a
        // far longer run than the others.
        case Play::FlagQuestion:
            return {"--start-scene Velmora --set useCountry=1 --set useCapital=0 --set showInfo=0",
                    "at 301 tap 400 400\nat 303.9 dump\n", 304};
        case Play::Quiz:
            return {"--start-scene Mini_Peli", "at 2.9 dump\n", 3};
    }
    return {};
}

// GoogleTest accepts only letters, digits and underscores here and wants each name once per
// instantiation; the name also becomes part of the temporary folder's path.
std::string caseName(const ::testing::TestParamInfo<AssetFault>& info) {
    return info.param.name;
}

// A copy of the shipped assets with one of them changed, and a settings folder.
class AssetFaults : public ::testing::TestWithParam<AssetFault> {
  protected:
    fs::path folder;
    fs::path assets;

    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folders.
        // Leftovers under the same name are cleared first, since the copy below expects a fresh
        // target.
        folder = fs::temp_directory_path() /
                 ("flagtable-asset-fault-" + GetParam().name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        assets = folder / "assets";
        // The damage is done to this copy, so the source assets stay whole for the next case.
        fs::copy(FLAGTABLE_SOURCE_ASSET_DIR, assets, fs::copy_options::recursive);
        // GTEST_SKIP returns from SetUp, so the change is not applied and the test body does not
        // run; TearDown still does.
        if (GetParam().change == Change::Unreadable && ::geteuid() == 0)
            GTEST_SKIP() << "permissions do not stop root";
        apply(GetParam().change, assets / GetParam().asset);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives an unreadable file its permissions back before the clean-up. The asset may be gone
        // or be a link to itself by now, so the error is taken in `ec` instead of being thrown.
        fs::permissions(assets / GetParam().asset, fs::perms::owner_all, ec);
        fs::remove_all(folder);
    }

    // Writes the session's script and gives the arguments every program run shares.
    std::string commonArguments(const Session& session) const {
        const fs::path script = folder / "script.txt";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(script) << session.script;
        // The paths are put in single quotes because the command goes through a shell, where a
        // space would split them.
        return " --prefs '" + (folder / "prefs").string() + "' --script '" + script.string() +
               "' --seconds " + std::to_string(session.seconds) + " " + session.args;
    }

    // Exit status 0 alone is not enough: the fault must also have been reported and the end line
    // reached. These are EXPECT checks, so one run shows all that failed, with the output cut to
    // 4000 characters.
    void expectPlayWentOn(const testing::ProgramRun& run, const std::string& endLine) const {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(GetParam().expected), std::string::npos)
            << "expected: " << GetParam().expected << "\n"
            << run.output.substr(0, 4000);
        // An empty text is found at position 0 of any output, so without this guard each row that
        // leaves it out would fail.
        if (!GetParam().unexpected.empty()) {
            EXPECT_EQ(run.output.find(GetParam().unexpected), std::string::npos)
                << run.output.substr(0, 4000);
        }
        EXPECT_NE(run.output.find(endLine), std::string::npos) << "the run did not reach its end\n"
                                                               << run.output.substr(0, 4000);
    }
};

TEST_P(AssetFaults, TheHeadlessRunnerLogsItAndPlaysOn) {
    const Session session = sessionFor(GetParam().play);
    // runProgram puts `timeout` in front of the command, and timeout starts a program, not a shell
    // assignment. That is why the variable is set through `env`.
    const auto run = runProgram("env FLAGTABLE_ASSETS='" + assets.string() + "' '" +
                                FLAGTABLE_APP_PATH + "' --headless" + commonArguments(session));
    // The dump at the session's end.
    char end[32];
    // For the 3 second sessions this gives a line starting with \"2.900 dump \", for the flag
    // question \"303.900 dump \". The leading newline ties the match to the start of a line.
    std::snprintf(end, sizeof end, "\n%.3f dump ", session.seconds - 0.1);
    expectPlayWentOn(run, end);
}

// The way of playing must bring the damaged asset into use, or the expected message does not
// appear. The \"beside\" rows are the reverse: they expect normal play and forbid the message.
const AssetFault kHeadlessFaults[] = {
    {"text_missing",
     "localization/zelv_loc_EN.txt",
     Change::Remove,
     Play::Menu,
     "log Missing text asset: localization/zelv_loc_EN",
     {}},
    {"text_truncated",
     "localization/zelv_loc_EN.txt",
     Change::Truncate,
     Play::Menu,
     "log No localization entry for",
     {}},
    {"text_random",
     "localization/zelv_loc_EN.txt",
     Change::RandomBytes,
     Play::Menu,
     "log localization/zelv_loc_EN line 1",
     {}},
    {"text_directory",
     "localization/zelv_loc_EN.txt",
     Change::Directory,
     Play::Menu,
     "log Text asset localization/zelv_loc_EN is left out: localization/zelv_loc_EN.txt is a "
     "directory, not a regular file",
     {}},
    {"text_loop",
     "localization/app_info_text_2018_EN.txt",
     Change::LinkLoop,
     Play::Menu,
     "log Text asset localization/app_info_text_2018_EN is left out: "
     "localization/app_info_text_2018_EN.txt " +
         kLoop,
     {}},
    {"text_unreadable",
     "localization/zelv_loc_EN.txt",
     Change::Unreadable,
     Play::Menu,
     "localization/zelv_loc_EN.txt cannot be opened: Permission denied",
     {}},
    {"links_missing",
     "settings/links.txt",
     Change::Remove,
     Play::Links,
     "log Missing text asset: settings/links",
     {}},
    {"links_random",
     "settings/links.txt",
     Change::RandomBytes,
     Play::Links,
     "log Link settings: ignored",
     {}},
    {"links_loop",
     "settings/links.txt",
     Change::LinkLoop,
     Play::Links,
     "settings/links.txt " + kLoop,
     {}},
    {"sprite_missing",
     "Textures/languages/English.png",
     Change::Remove,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"sprite_random",
     "Textures/languages/English.png",
     Change::RandomBytes,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"sprite_loop",
     "Textures/languages/English.png",
     Change::LinkLoop,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"flag_random",
     "Textures/flags/Barbados.png",
     Change::RandomBytes,
     Play::FlagQuestion,
     "log Missing or unreadable sprite: Textures/flags/Barbados",
     {}},
    // A loop at the name without extension: the file with it is found all the same.
    {"flag_loop_beside", "Textures/flags/Barbados", Change::LinkLoop, Play::FlagQuestion,
     "sprite=Barbados", "Missing or unreadable sprite"},
    {"sound_missing",
     "audio/Sound_FX.ogg",
     Change::Remove,
     Play::Menu,
     "log Missing sound clip: audio/Sound_FX",
     {}},
    {"sound_loop_beside", "audio/MusicStart", Change::LinkLoop, Play::Menu,
     "sound play MusicStart 0", "Missing sound clip"},
    {"sound_loop",
     "audio/Sound_FX.ogg",
     Change::LinkLoop,
     Play::Menu,
     "log Missing sound clip: audio/Sound_FX",
     {}},
    {"font_missing",
     "fonts/NotoSans-Regular.ttf",
     Change::Remove,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Regular.ttf is missing; text in it is not drawn",
     {}},
    {"font_truncated",
     "fonts/NotoSans-Bold.ttf",
     Change::Truncate,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Bold.ttf is not a TrueType font, or a damaged one; bold "
     "text is drawn in the regular face",
     {}},
    {"font_random",
     "fonts/NotoSans-Regular.ttf",
     Change::RandomBytes,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Regular.ttf is not a TrueType font, or a damaged one",
     {}},
    {"font_loop",
     "fonts/NotoSans-Regular.ttf",
     Change::LinkLoop,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Regular.ttf " + kLoop,
     {}},
    {"font_directory",
     "fonts/NotoSans-Bold.ttf",
     Change::Directory,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Bold.ttf is a directory, not a regular file",
     {}},
    {"map_missing",
     "map/world.map",
     Change::Remove,
     Play::Quiz,
     "map/world.map is missing); the quiz has no countries",
     {}},
    {"map_truncated",
     "map/world.map",
     Change::Truncate,
     Play::FlagQuestion,
     "log The world map could not be read (world map: size mismatch",
     {}},
    {"map_random",
     "map/world.map",
     Change::RandomBytes,
     Play::FlagQuestion,
     "log The world map could not be read (world map: not a world map file (bad magic)",
     {}},
    {"map_loop", "map/world.map", Change::LinkLoop, Play::Quiz, "map/world.map " + kLoop, {}},
    {"map_directory",
     "map/world.map",
     Change::Directory,
     Play::FlagQuestion,
     "map/world.map is a directory, not a regular file); the globe stays empty",
     {}},
    {"map_names_too_long",
     "map/world.map",
     Change::LongMapNames,
     Play::FlagQuestion,
     "log Missing or unreadable sprite: Textures/flags/" + kLongName,
     {}},
};

// Each row becomes a test of its own, such as
// Each/AssetFaults.TheHeadlessRunnerLogsItAndPlaysOn/text_missing, which can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Each, AssetFaults, ::testing::ValuesIn(kHeadlessFaults), caseName);

#if FLAGTABLE_HAS_SDL
// Where the desktop loads differently: pictures, sounds, the movie and fonts.
using DesktopAssetFaults = AssetFaults;

// The alias shares the fixture but gives GoogleTest a second suite name, so the headless rows are
// not run here and the desktop rows are not run above.
TEST_P(DesktopAssetFaults, TheDesktopLogsItAndPlaysOn) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const Session session = sessionFor(GetParam().play);
    // xvfb-run supplies a virtual screen, with -a choosing a free display number, and the dummy
    // audio driver lets sound run without a device.
    const auto run = runProgram(
        "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy FLAGTABLE_ASSETS='" +
        assets.string() + "' '" + FLAGTABLE_APP_PATH + "'" + commonArguments(session));
    // The end is recognised here by a line that starts with \"flagtable: \", not by the dump the
    // headless test looks for.
    expectPlayWentOn(run, "\nflagtable: ");
}

// These rows also cover damage inside sound and movie files, which the headless table leaves out.
const AssetFault kDesktopFaults[] = {
    {"font_missing",
     "fonts/NotoSans-Regular.ttf",
     Change::Remove,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Regular.ttf is missing; text in it is not drawn",
     {}},
    {"font_random",
     "fonts/NotoSans-Bold.ttf",
     Change::RandomBytes,
     Play::Menu,
     "0.000 log The font fonts/NotoSans-Bold.ttf is not a TrueType font, or a damaged one",
     {}},
    {"sprite_missing",
     "Textures/languages/English.png",
     Change::Remove,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"sprite_random",
     "Textures/languages/English.png",
     Change::RandomBytes,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"sprite_loop",
     "Textures/languages/English.png",
     Change::LinkLoop,
     Play::Menu,
     "log Missing or unreadable sprite: Textures/languages/English",
     {}},
    {"sound_missing",
     "audio/Sound_FX.ogg",
     Change::Remove,
     Play::Menu,
     "log Missing sound clip: audio/Sound_FX",
     {}},
    {"sound_loop_beside", "audio/MusicStart", Change::LinkLoop, Play::Menu, "played intro",
     "Missing sound clip"},
    {"sound_truncated",
     "audio/MusicStart.ogg",
     Change::Truncate,
     Play::Menu,
     "audio/MusicStart.ogg: no length (not a whole Ogg Vorbis file)",
     {}},
    {"sound_random",
     "audio/Sound_FX.ogg",
     Change::RandomBytes,
     Play::Menu,
     "audio/Sound_FX.ogg plays silent: not an Ogg file",
     {}},
    {"movie_missing",
     "movies/FlagsIntroWide.ivf",
     Change::Remove,
     Play::Menu,
     "cannot play the movie FlagsIntroWide.mp4: FlagsIntroWide.ivf: No such file or directory",
     {}},
    {"movie_loop",
     "movies/FlagsIntroWide.ivf",
     Change::LinkLoop,
     Play::Menu,
     "cannot play the movie FlagsIntroWide.mp4: FlagsIntroWide.ivf: ",
     {}},
    {"movie_random",
     "movies/FlagsIntroWide.ivf",
     Change::RandomBytes,
     Play::Menu,
     "cannot play the movie FlagsIntroWide.mp4: FlagsIntroWide.ivf: not an IVF file",
     {}},
    {"movie_truncated",
     "movies/FlagsIntroWide.ivf",
     Change::Truncate,
     Play::Menu,
     "the movie FlagsIntroWide.mp4 ends early: the file ends inside a frame",
     {}},
    {"movie_sound_missing",
     "movies/FlagsIntroWide.ogg",
     Change::Remove,
     Play::Menu,
     "the movie FlagsIntroWide.mp4 plays silent: FlagsIntroWide.ogg is missing",
     {}},
    {"movie_sound_random",
     "movies/FlagsIntroWide.ogg",
     Change::RandomBytes,
     Play::Menu,
     "the movie FlagsIntroWide.mp4 plays silent: FlagsIntroWide.ogg: not an Ogg file",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Each, DesktopAssetFaults, ::testing::ValuesIn(kDesktopFaults), caseName);
#endif

}  // namespace
}  // namespace flagtable
