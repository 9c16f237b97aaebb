/*
 * Checks the reading of IVF files and the decoding of the VP8 in them, first with the reader alone
 * and then through openMovie. Helpers build headers and frames byte by byte, so a test can spoil
 * one field and keep the rest valid, and the fixture writes the result into a folder that it
 * removes afterwards. A file refused on opening gives no object and a reason in `error`; damage
 * met later ends the frames or pictures early and is told by problem(). The shipped intro movie is
 * both the good case and the source of real pictures to damage.
 */
#if FLAGTABLE_HAS_MOVIE

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/movie/ivf_reader.h"
#include "platform/sdl/movie_module.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

const fs::path kMovie = fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "movies" / "FlagsIntroWide.ivf";

// Appends the low `count` bytes, lowest first: 64 with a count of 2 gives 0x40, 0x00. The shift
// binds tighter than the mask, so each byte is moved down before it is cut out.
void putLittleEndian(Bytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

// The defaults make a header the reader accepts, and a test names just the field it spoils.
// `headerBytes` is only the number written into the header: with 64 there, the header built is
// still 32 bytes long.
struct IvfLayout {
    std::string magic = "DKIF";
    int headerBytes = 32;
    std::string codec = "VP80";
    int width = 64, height = 48;
    std::uint32_t rate = 30, scale = 1;
};

// The fields add up to 4 + 2 + 2 + 4 + 2 + 2 + 4 + 4 + 8 = 32 bytes, as long as `magic` and
// `codec` keep four characters each.
Bytes ivfHeader(const IvfLayout& l) {
    Bytes out = l.magic;
    putLittleEndian(out, 0, 2);
    putLittleEndian(out, static_cast<std::uint64_t>(l.headerBytes), 2);
    out += l.codec;
    putLittleEndian(out, static_cast<std::uint64_t>(l.width), 2);
    putLittleEndian(out, static_cast<std::uint64_t>(l.height), 2);
    putLittleEndian(out, l.rate, 4);
    putLittleEndian(out, l.scale, 4);
    // The frame count lies in these bytes and stays zero, yet the tests expect frames from such
    // files, so the reader must not go by it.
    putLittleEndian(out, 0, 8);
    return out;
}

// The size is given apart from the bytes so that a frame can promise more than it holds. The frame
// header is 12 bytes: 4 of size, then 8 of stamp.
Bytes ivfFrame(std::uint32_t claimedSize, std::int64_t stamp, const Bytes& bytes) {
    Bytes out;
    putLittleEndian(out, claimedSize, 4);
    putLittleEndian(out, static_cast<std::uint64_t>(stamp), 8);
    return out + bytes;
}

Bytes readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MovieFiles : public testing::Test {
  protected:
    // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
    // before a reader opens the returned path.
    fs::path write(const std::string& name, const Bytes& bytes) {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    const fs::path folder = fs::path(testing::TempDir()) /
                            // ctest runs the tests side by side: each its own folder.
                            (std::string("movie_files_") +
                             testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MovieFiles, TheIntroMovieIsFourSecondsOfVp8At30Frames) {
    std::string error;
    const auto reader = IvfReader::open(kMovie, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->header().codec, "VP80");
    EXPECT_EQ(reader->header().width, 1280);
    EXPECT_EQ(reader->header().height, 720);
    IvfFrame frame;
    // Stamps must run 0, 1, 2 without a gap, so after the loop this is both the count and the
    // stamp just past the last frame: 120 at 30 a second is 4.0 seconds.
    std::int64_t frames = 0;
    while (reader->next(frame)) EXPECT_EQ(frame.stamp, frames++);
    EXPECT_EQ(reader->problem(), "");
    EXPECT_EQ(frames, 120);
    EXPECT_DOUBLE_EQ(reader->seconds(frames), 4.0);
}

TEST_F(MovieFiles, DamagedHeadersAreRefusedWithTheReason) {
    // The case's name is also its file's name, because the message expected starts with it, as in
    // "magic: not an IVF file".
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "shorter than an IVF header"},
        {"short", ivfHeader({}).substr(0, 31), "shorter than an IVF header"},
        {"magic", ivfHeader({.magic = "RIFF"}), "not an IVF file"},
        {"header_size", ivfHeader({.headerBytes = 64}), "an IVF header of another size"},
        {"no_width", ivfHeader({.width = 0}),
         "an IVF header without a picture size or a time base"},
        {"no_height", ivfHeader({.height = 0}),
         "an IVF header without a picture size or a time base"},
        {"no_rate", ivfHeader({.rate = 0}), "an IVF header without a picture size or a time base"},
        {"no_scale", ivfHeader({.scale = 0}),
         "an IVF header without a picture size or a time base"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(IvfReader::open(write(c.name, c.bytes), error)) << c.name;
        EXPECT_EQ(error, std::string(c.name) + ": " + c.reason) << c.name;
    }
    std::string error;
    EXPECT_FALSE(IvfReader::open(folder, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(IvfReader::open(folder / "none.ivf", error));
    EXPECT_EQ(error, "none.ivf: No such file or directory");
}

TEST_F(MovieFiles, FramesEndAtTheFirstDamagedOne) {
    // The stamps go from 0 to 7: they need not follow one another, and seconds() goes by the
    // stamp, not by the frame's place.
    const Bytes good = ivfFrame(3, 0, "abc") + ivfFrame(2, 7, "de");
    // The cuts leave 5 of a frame header's 12 bytes, then 2 of 4 promised bytes. The last case
    // must be refused for its size alone, one above a cap of 4194304, and not as a file that ends
    // early.
    const struct {
        const char* name;
        Bytes frames;
        const char* problem;
    } cases[] = {
        {"whole", good, ""},
        {"cut_in_frame_header", good + ivfFrame(4, 8, "wxyz").substr(0, 5),
         "the file ends inside a frame header"},
        {"cut_in_frame", good + ivfFrame(4, 8, "wx"), "the file ends inside a frame"},
        {"over_the_cap", good + ivfFrame(kMaxIvfFrameBytes + 1, 8, "wxyz"),
         "a frame of 4194305 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto reader = IvfReader::open(write(c.name, ivfHeader({}) + c.frames), error);
        ASSERT_TRUE(reader) << error;
        IvfFrame frame;
        ASSERT_TRUE(reader->next(frame)) << c.name;
        EXPECT_EQ(frame.bytes, std::vector<std::uint8_t>({'a', 'b', 'c'})) << c.name;
        ASSERT_TRUE(reader->next(frame)) << c.name;
        EXPECT_EQ(frame.stamp, 7) << c.name;
        EXPECT_DOUBLE_EQ(reader->seconds(frame.stamp), 7.0 / 30) << c.name;
        // next() gives false at a clean end and at damage alike; only problem(), empty after a
        // clean end, tells them apart.
        EXPECT_FALSE(reader->next(frame)) << c.name;
        EXPECT_EQ(reader->problem(), c.problem) << c.name;
    }
}

// Through the movie module, as the desktop opens it.
TEST_F(MovieFiles, TheModuleDecodesEveryPictureOnItsTime) {
    std::string error;
    const auto decoder = openMovie(kMovie, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_DOUBLE_EQ(decoder->frameDuration(), 1.0 / 30);
    int pictures = 0;
    for (; decoder->pending(); decoder->next(), ++pictures) {
        const MoviePicture& p = *decoder->pending();
        ASSERT_EQ(p.width, 1280);
        ASSERT_EQ(p.height, 720);
        // Rows may be padded, so the pitches are only bounded from below: 1280 bytes for the first
        // plane and half of that for the second, as VP8 halves the chroma's width.
        ASSERT_GE(p.pitches[0], 1280);
        ASSERT_GE(p.pitches[1], 640);
        EXPECT_DOUBLE_EQ(p.seconds, pictures / 30.0);
    }
    EXPECT_EQ(pictures, 120);
    EXPECT_EQ(decoder->problem(), "");
}

TEST_F(MovieFiles, TheModuleStopsAtADamagedPicture) {
    const Bytes movie = readAll(kMovie);
    std::string error;
    auto reader = IvfReader::open(kMovie, error);
    ASSERT_TRUE(reader) << error;
    // The first two pictures whole, the third's bytes cut to a few.
    IvfFrame frame;
    Bytes damaged = movie.substr(0, 32);
    // The count is tested before next() is called, so the third frame is not taken here but left
    // for the call after the loop.
    for (int i = 0; i < 2 && reader->next(frame); ++i)
        damaged += ivfFrame(static_cast<std::uint32_t>(frame.bytes.size()), frame.stamp,
                            Bytes(frame.bytes.begin(), frame.bytes.end()));
    ASSERT_TRUE(reader->next(frame));
    // The frame claims 5 bytes and has 5, so the container is sound and the fault is left for the
    // decoder to find.
    damaged += ivfFrame(5, frame.stamp, Bytes(frame.bytes.begin(), frame.bytes.begin() + 5));
    const auto decoder = openMovie(write("damaged.ivf", damaged), error);
    ASSERT_TRUE(decoder) << error;
    int pictures = 0;
    for (; decoder->pending(); decoder->next()) ++pictures;
    EXPECT_EQ(pictures, 2);
    EXPECT_NE(decoder->problem(), "");
}

TEST_F(MovieFiles, TheModuleRefusesWhatItCannotPlay) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"vp9.ivf", ivfHeader({.codec = "VP90"}) + ivfFrame(3, 0, "abc"),
         "a movie in VP90, not VP8"},
        {"empty.ivf", ivfHeader({}), "no pictures"},
        {"random.ivf", "0123456789", "random.ivf: shorter than an IVF header"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(openMovie(write(c.name, c.bytes), error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

}  // namespace
}  // namespace flagtable

#endif
