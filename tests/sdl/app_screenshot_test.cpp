/*
 * Starts the built program as a child process through the shell, lets it write PNG pictures, and
 * checks those pictures and its log. SetUp writes the script that shoot passes on; a test calls
 * shoot first, then reads the files back with load. The log ties the two together: drawnCountry
 * finds which flag the round drew, and the flag's commonest colour is then counted in the
 * pictures. The tests share one picture folder, so each picture needs a name of its own.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sdl/png_file.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;

// The real program renders moments of a scripted globe round to PNG files,
// kept under the build folder for people to look at.
struct AppScreenshots : ::testing::Test {
    fs::path folder = fs::path(FLAGTABLE_TEST_BINARY_DIR) / "screenshots";
    fs::path prefs;
    fs::path script;

    void SetUp() override {
        if (!fs::exists(FLAGTABLE_APP_PATH)) GTEST_SKIP() << "no program at " << FLAGTABLE_APP_PATH;
        fs::create_directories(folder);
        // Tests may run side by side: each has its own settings and script.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        prefs = folder / ("prefs-" + test);
        script = folder / ("round-" + test + ".script");
        // The unnamed stream is closed at the end of this statement, so the script is complete
        // before a program reads it. The tap falls in the middle of the 1280 x 720 picture.
        std::ofstream(script) << "# a question when the play time is up\nat 301 tap 640 360\n";
    }

    // Runs the program; its standard output, or nothing when it failed.
    std::optional<std::string> shoot(const std::string& name, double at,
                                     const std::string& extra = {},
                                     const std::string& prefix = "SDL_VIDEODRIVER=offscreen",
                                     const std::string& audio = "SDL_AUDIODRIVER=dummy") {
        // Runs of one test share this path, so what an earlier run left goes first. The old
        // picture goes too: if the run writes none, a stale one must not pass for it.
        fs::remove_all(prefs);
        const fs::path file = folder / (name + ".png");
        fs::remove(file);
        // The prefix comes first because it may be a plain assignment or a command such as
        // xvfb-run that starts the rest. Single quotes keep blanks in paths together, and 2>&1
        // brings the error lines into the text returned.
        const std::string command =
            prefix + " " + audio + " '" + FLAGTABLE_APP_PATH + "' --start-scene Velmora --prefs '" +
            prefs.string() + "' --script '" + script.string() + "' --screenshot '" + file.string() +
            "' --at " + std::to_string(at) + " " + extra + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        if (!pipe) return std::nullopt;
        std::string out;
        // fgets gives at most 4095 characters at a time; longer lines arrive in pieces and are
        // joined again. Reading goes on to the end, because pclose would cut off a program still
        // writing.
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
        // release keeps the deleter from closing the pipe a second time, and pclose is called here
        // for its exit status. ADD_FAILURE does not leave the function; the empty result lets the
        // caller's ASSERT_TRUE end the test.
        if (pclose(pipe.release()) != 0) {
            ADD_FAILURE() << command << "\n" << out;
            return std::nullopt;
        }
        return out;
    }

    // Owns the loaded surface. w, h and at read through it unchecked, so a caller must first see
    // that it is not null.
    struct Picture {
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
        int w() const { return surface->w; }
        int h() const { return surface->h; }
        // Reads four bytes for each pixel and drops the fourth. Rows are pitch bytes apart, which
        // may be more than 4 * w.
        std::array<int, 3> at(int x, int y) const {
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
        }
    };
    static Picture load(const fs::path& file) {
        Picture p;
        std::string error;
        p.surface.reset(loadPng(file.string(), error));
        return p;
    }
    // Looks at every third pixel of every third row, so 30 x 30 pixels give 100 samples. Only
    // exactly equal colours are counted together. The picture must have at least one pixel, or
    // there is no largest entry to read.
    static std::array<int, 3> commonestColour(const Picture& p) {
        std::map<std::array<int, 3>, int> counts;
        for (int y = 0; y < p.h(); y += 3) {
            for (int x = 0; x < p.w(); x += 3) ++counts[p.at(x, y)];
        }
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }
    // Each channel may be off by tolerance, bounds included: with 10, a channel of 200 accepts 190
    // to 210. The comparison adds 1 or 0.
    static int countNear(const Picture& p, std::array<int, 3> colour, int tolerance) {
        int count = 0;
        for (int y = 0; y < p.h(); ++y) {
            for (int x = 0; x < p.w(); ++x) {
                const auto c = p.at(x, y);
                count += std::abs(c[0] - colour[0]) <= tolerance &&
                         std::abs(c[1] - colour[1]) <= tolerance &&
                         std::abs(c[2] - colour[2]) <= tolerance;
            }
        }
        return count;
    }
    static int distinctColours(const Picture& p) {
        std::map<std::array<int, 3>, int> counts;
        for (int y = 0; y < p.h(); y += 8) {
            for (int x = 0; x < p.w(); x += 8) ++counts[p.at(x, y)];
        }
        return static_cast<int>(counts.size());
    }
    // The flag the round drew: the log line at the tap that names a flag picture.
    static std::string drawnCountry(const std::string& out) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // This is the tap time of SetUp's script, 301, as the log prints it; change both
            // together. Other lines logged at that moment are passed over because no flag picture
            // has their text as its name.
            const std::string mark = "301.000 log ";
            if (!line.starts_with(mark)) continue;
            const std::string key = line.substr(mark.size());
            if (fs::exists(fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures/flags" /
                           (key + ".png")))
                return key;
        }
        return {};
    }
};

// Every shoot plays the same script from the start in a new run. The first picture lies before the
// tap at 301, the others after it.
TEST_F(AppScreenshots, AGlobeRoundFromPlayTimeToTheAnswer) {
    ASSERT_TRUE(shoot("globe-play-time", 2));
    ASSERT_TRUE(shoot("globe-reveal", 318));
    const auto out = shoot("globe-answer", 345);
    ASSERT_TRUE(out);
    ASSERT_TRUE(shoot("globe-answer-fr", 345, "--language French"));

    for (const char* name : {"globe-play-time", "globe-reveal", "globe-answer"}) {
        const Picture p = load(folder / (std::string(name) + ".png"));
        ASSERT_TRUE(p.surface) << name;
        EXPECT_EQ(p.w(), 1280);
        EXPECT_EQ(p.h(), 720);
        EXPECT_GE(distinctColours(p), 8) << name << " is not blank";
    }

    const std::string country = drawnCountry(*out);
    ASSERT_FALSE(country.empty()) << *out;
    const Picture flag =
        load(fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures/flags" / (country + ".png"));
    ASSERT_TRUE(flag.surface);
    const auto main = commonestColour(flag);
    const Picture answer = load(folder / "globe-answer.png");
    // 20000 is about 2 % of the 921600 pixels. The same bound turned round for the play time shows
    // that the colour comes with the flag and is not simply part of the scene.
    EXPECT_GT(countNear(answer, main, 10), 20000) << country << "'s flag is shown";
    const Picture playTime = load(folder / "globe-play-time.png");
    EXPECT_LT(countNear(playTime, main, 10), 20000) << "no flag during the play time";

    // The answer is a text in the players' language: only the text differs.
    const Picture french = load(folder / "globe-answer-fr.png");
    ASSERT_TRUE(french.surface);
    int differing = 0;
    // Any difference counts here, however small. The lower bound shows that the text changed, the
    // upper one, 92160 pixels, that most of the picture stayed.
    for (int y = 0; y < answer.h(); ++y) {
        for (int x = 0; x < answer.w(); ++x) differing += answer.at(x, y) != french.at(x, y);
    }
    EXPECT_GT(differing, 300) << "the answer text follows the language";
    EXPECT_LT(differing, 1280 * 720 / 10);
}

// The program runs on without either module, saying why: the movie is
// skipped (the menu shows at once), a missing desktop module means headless.
TEST_F(AppScreenshots, WithoutItsModules) {
    // Gives the status from pclose, 0 for a plain success, or -1 when popen fails. It appends to
    // out, hence the clear before each further run.
    const auto run = [&](const std::string& command, std::string& out) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
        if (!pipe) return -1;
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
        return pclose(pipe.release());
    };
    const std::string app =
        std::string("'") + FLAGTABLE_APP_PATH + "' --prefs '" + prefs.string() + "'";
    const fs::path menu = folder / "menu-without-movie.png", movie = folder / "menu-movie.png";
    std::string out;
    ASSERT_EQ(run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + app + " --screenshot '" +
                      movie.string() + "' --at 1",
                  out),
              0)
        << out;
    out.clear();
    // A path that does not exist makes loading the module fail, yet the run must still end with 0.
    // The picture is taken at the same moment as in the run before, so the two can be compared.
    ASSERT_EQ(run("FLAGTABLE_MOVIE_MODULE=/nonexistent/movie.so SDL_VIDEODRIVER=offscreen "
                  "SDL_AUDIODRIVER=dummy " +
                      app + " --screenshot '" + menu.string() + "' --at 1",
                  out),
              0)
        << out;
    EXPECT_NE(out.find("cannot play the movie FlagsIntroWide.mp4: no movie module"),
              std::string::npos)
        << out;
    const Picture withMovie = load(movie), without = load(menu);
    ASSERT_TRUE(withMovie.surface && without.surface);
    EXPECT_NE(commonestColour(withMovie), commonestColour(without)) << "the menu, not the movie";

    out.clear();
    ASSERT_EQ(run("FLAGTABLE_DESKTOP_MODULE=/nonexistent/desktop.so SDL_VIDEODRIVER=offscreen " +
                      app + " --seconds 1",
                  out),
              0)
        << out;
    EXPECT_NE(out.find("flagtable: no desktop window (/nonexistent/desktop.so"), std::string::npos)
        << out;
    EXPECT_NE(out.find("0.000 log OnSceneLoaded: Menu"), std::string::npos) << "headless instead";
}

// Under Xvfb GL would be drawn on the CPU, so the program takes SDL's software
// renderer; GL, when asked for, must give the same picture.
TEST_F(AppScreenshots, UnderXvfbWithEitherRenderer) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    // With -a, xvfb-run looks for a free display number, so runs side by side do not collide.
    // After a command name the shell no longer reads NAME=value as an assignment; env does that
    // for the audio setting.
    const auto out = shoot("globe-answer-xvfb", 345, {}, "xvfb-run -a env");
    ASSERT_TRUE(out);
    ASSERT_TRUE(shoot("globe-answer-xvfb-gl", 345, {}, "xvfb-run -a env SDL_RENDER_DRIVER=opengl"));
    const std::string country = drawnCountry(*out);
    ASSERT_FALSE(country.empty()) << *out;
    const Picture flag =
        load(fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures/flags" / (country + ".png"));
    const Picture answer = load(folder / "globe-answer-xvfb.png");
    const Picture gl = load(folder / "globe-answer-xvfb-gl.png");
    ASSERT_TRUE(flag.surface && answer.surface && gl.surface);
    EXPECT_GT(countNear(answer, commonestColour(flag), 10), 20000) << country;
    // A pixel counts once, as soon as one channel is more than 24 off; the bound is 27648 pixels.
    int differing = 0;
    for (int y = 0; y < answer.h(); ++y) {
        for (int x = 0; x < answer.w(); ++x) {
            const auto a = answer.at(x, y), b = gl.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[c] - b[c]) > 24) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // Only the edges of shapes and pictures may fall a little differently (about 1.5 %).
    EXPECT_LT(differing, 1280 * 720 * 3 / 100) << "software and GL pictures differ";
}

// A sound device that is not there: one line of ours says so, the sound library's
// own error lines are kept off the terminal, and the picture is made all the same.
TEST_F(AppScreenshots, NoSoundDeviceIsOneLine) {
    const auto out = shoot("no-sound-device", 0.5, {}, "SDL_VIDEODRIVER=offscreen",
                           "SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find("ALSA lib"), std::string::npos) << *out;
    // Counts each place where the words stand, searching on from one character past the last find.
    // The picture's name has hyphens, so its path would not count.
    std::size_t lines = 0;
    for (std::size_t at = out->find("no sound"); at != std::string::npos;
         at = out->find("no sound", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << *out;
}

}  // namespace
}  // namespace flagtable

#endif
