/*
 * Checks the Vorbis decoder on the shipped clips and on broken files made from one of them. The
 * whole-file decode is tied first to the expected lengths and to the duration probe, then serves
 * as the reference for the stream, read in pieces or after a seek. Broken files come from a table
 * of edits, many of which find their place by walking the Ogg pages. Tests share no state: each
 * reads its clips from disk again.
 */
#include "platform/vorbis_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/media_probe.h"

namespace flagtable {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readClip(const std::string& name) {
    const auto path = std::filesystem::path(FLAGTABLE_SOURCE_ASSET_DIR) / "audio" / (name + ".ogg");
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Clip {
    const char* name;
    double seconds;  // the length the game counts on
};
// The loop starts 17.4 s into the opening; the round music and both effects
// are timed against these lengths too.
const Clip kClips[] = {{"MusicStart", 17.4},
                       {"MusicLoop", 34.8},
                       {"MusicRound", 24.0},
                       {"Sound_FX", 2.6},
                       {"Sound_FX2", 0.08}};

TEST(VorbisDecoder, ShippedClipsDecodeWholeToTheirLengthsInStereoAt44100) {
    for (const auto& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const Bytes file = readClip(clip.name);
        const auto pcm = decodeVorbisFloat(file);
        ASSERT_EQ(pcm.outcome, DecodeOutcome::Whole) << pcm.message;
        EXPECT_EQ(pcm.message, "");
        EXPECT_EQ(pcm.channels, 2);
        EXPECT_EQ(pcm.sampleRate, 44100);
        // 17.4 has no exact double, so the product is rounded, not truncated: 17.4 s must give
        // exactly 767340 frames. A frame is one sample per channel.
        EXPECT_EQ(pcm.frames(), std::llround(clip.seconds * 44100));
        const auto probed = oggVorbisDurationFromBytes(file);
        ASSERT_TRUE(probed);
        EXPECT_EQ(pcm.frames(), std::llround(*probed * 44100));

        // audible, and nowhere past full scale
        double energy = 0;
        for (float s : pcm.samples) {
            ASSERT_TRUE(std::isfinite(s));
            ASSERT_LE(std::fabs(s), 1.0f);
            energy += double{s} * s;
        }
        EXPECT_GT(std::sqrt(energy / pcm.samples.size()), 0.01);

        // the 16-bit form is the same signal and never sits on its rails, so nothing was clamped
        const auto shorts = decodeVorbisInt16(file);
        ASSERT_EQ(shorts.outcome, DecodeOutcome::Whole) << shorts.message;
        ASSERT_EQ(shorts.samples.size(), pcm.samples.size());
        for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
            ASSERT_NEAR(shorts.samples[i], pcm.samples[i] * 32768.0f, 1.5f) << i;
            ASSERT_LT(std::abs(int{shorts.samples[i]}), 32767) << i;
        }
    }
}

TEST(VorbisDecoder, StreamGivesTheSamplesOfTheWholeDecodeInAnyPieceSize) {
    for (const auto& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const Bytes file = readClip(clip.name);
        const auto whole = decodeVorbisFloat(file);
        std::string error;
        auto stream = VorbisStream::open(file, error);
        ASSERT_TRUE(stream) << error;
        EXPECT_EQ(stream->channels(), 2);
        EXPECT_EQ(stream->sampleRate(), 44100);
        EXPECT_EQ(stream->lengthFrames(), whole.frames());
        EXPECT_FALSE(stream->cutShort());

        std::vector<float> streamed;
        const std::size_t pieces[] = {1, 1000, 4096, 4097, 44100};
        for (std::size_t n = 0;; ++n) {
            // Sizes count frames, hence the doubling for stereo. Sound_FX2 has 3528 frames: reads
            // of 1 and 1000 leave 2527, so the 4096 request meets the end partway.
            std::vector<float> piece(pieces[n % std::size(pieces)] * 2);
            const std::size_t got = stream->read(piece);
            // Zero ends the loop both at the end of the clip and on a failure; the problem() check
            // below tells them apart.
            if (got == 0) break;
            streamed.insert(streamed.end(), piece.begin(), piece.begin() + got * 2);
            ASSERT_EQ(stream->position(), streamed.size() / 2);
        }
        EXPECT_EQ(streamed, whole.samples);
        EXPECT_EQ(stream->problem(), "");
    }
}

TEST(VorbisDecoder, SeekingLandsOnTheFrame) {
    const Bytes file = readClip("MusicLoop");
    const auto whole = decodeVorbisFloat(file);
    const auto shorts = decodeVorbisInt16(file);
    std::string error;
    auto stream = VorbisStream::open(file, error);
    ASSERT_TRUE(stream) << error;
    const std::uint64_t length = stream->lengthFrames();
    constexpr std::size_t kRead = 512;
    // Starts past the middle so that the next seek goes backwards to 0. The last two leave exactly
    // one full read and a single frame.
    for (std::uint64_t frame :
         {length / 2 + 7, std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1023},
          std::uint64_t{441000}, length - kRead, length - 1}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(stream->seek(frame)) << stream->problem();
        EXPECT_EQ(stream->position(), frame);
        std::vector<float> got(kRead * 2);
        const std::size_t n = stream->read(got);
        ASSERT_EQ(n, std::min<std::uint64_t>(kRead, length - frame));
        for (std::size_t i = 0; i < n * 2; ++i)
            ASSERT_EQ(got[i], whole.samples[frame * 2 + i]) << i;

        // The float read moved the position by n frames, so go back before reading the same frames
        // as 16-bit.
        ASSERT_TRUE(stream->seek(frame));
        std::vector<std::int16_t> got16(kRead * 2);
        ASSERT_EQ(stream->read(got16), n);
        for (std::size_t i = 0; i < n * 2; ++i)
            ASSERT_EQ(got16[i], shorts.samples[frame * 2 + i]) << i;
    }
    EXPECT_EQ(stream->problem(), "");

    std::vector<float> piece(64);
    // The length itself is a valid target: nothing is left to read there, but it is no error.
    ASSERT_TRUE(stream->seek(length));
    EXPECT_EQ(stream->read(piece), 0u);

    // past the end: refused, and the stream is back at its start
    EXPECT_FALSE(stream->seek(length + 1));
    EXPECT_NE(stream->problem(), "");
    EXPECT_EQ(stream->position(), 0u);
    ASSERT_EQ(stream->read(piece), 32u);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole.samples.begin()));
}

// ---------------------------------------------------------------- bad input

std::uint32_t le32(const Bytes& b, std::size_t at) {
    // Lowest byte first. Widening before the shift keeps the top byte out of an int's sign bit.
    // The caller must keep at + 3 inside b.
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}
void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// at and body are byte offsets from the start of the file; size covers header, segment table and
// body together.
struct Page {
    std::size_t at, size, body;
};
// A page is 27 fixed bytes, a table of segment lengths counted by byte 26, then the segments. One
// segment of 19 bytes gives body 28 and size 47. Call this on well-formed bytes, before an edit
// breaks the page layout.
std::vector<Page> pages(const Bytes& b) {
    std::vector<Page> list;
    for (std::size_t at = 0; at + 27 <= b.size();) {
        const std::size_t segments = b[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += b[at + 27 + i];
        list.push_back({at, size, at + 27 + segments});
        at += size;
    }
    return list;
}

// Bit-at-a-time Ogg CRC, so an edited page passes its checksum and the decoder sees the edit.
void resealPage(Bytes& b, const Page& page) {
    // The checksum is taken with its own field as zero, so the old value has to go first.
    putLe32(b, page.at + 22, 0);
    std::uint32_t c = 0;
    for (std::size_t i = page.at; i < page.at + page.size; ++i) {
        c ^= std::uint32_t{b[i]} << 24;
        for (int k = 0; k < 8; ++k) c = (c << 1) ^ ((c & 0x80000000u) ? 0x04C11DB7u : 0);
    }
    putLe32(b, page.at + 22, c);
}

// The first page whose granule is past the headers' zero.
std::size_t firstAudioPage(const Bytes& b) {
    // Gives an index into pages(), not a byte offset, or the list's size if there is none. Only
    // the low half of the 64-bit granule is read.
    const auto list = pages(b);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (le32(b, list[i].at + 6) != 0) return i;
    return list.size();
}

// The comment header begins the second page in every shipped clip.
std::size_t commentCountAt(const Bytes& b) {
    const std::size_t packet = pages(b)[1].body;
    // Skips the packet's 7-byte type and name, the 4-byte vendor length and the vendor text. With
    // a 20-byte vendor the count sits 31 bytes into the packet.
    return packet + 7 + 4 + le32(b, packet + 7);
}

// make takes its Bytes by value, so each edit works on its own copy of the good clip. says need
// only appear somewhere in the message.
struct BadInput {
    const char* name;
    std::function<Bytes(Bytes)> make;  // from Sound_FX
    DecodeOutcome outcome;
    const char* says;
};

const BadInput kBadInputs[] = {
    {"empty", [](Bytes) { return Bytes{}; }, DecodeOutcome::Failed, "empty"},
    {"headers only",
     [](Bytes b) {
         // Cuts right where audio begins, which leaves no sample to play, hence Failed and not
         // CutShort.
         b.resize(pages(b)[firstAudioPage(b)].at);
         return b;
     },
     DecodeOutcome::Failed, "cut short"},
    {"cut in the middle",
     [](Bytes b) {
         b.resize(b.size() / 2);
         return b;
     },
     DecodeOutcome::CutShort, "cut short"},
    {"cut inside the last page",
     [](Bytes b) {
         b.pop_back();
         return b;
     },
     DecodeOutcome::CutShort, "cut short"},
    {"random bytes",
     [](Bytes b) {
         std::mt19937 random(7);
         for (auto& v : b) v = static_cast<std::uint8_t>(random());
         return b;
     },
     DecodeOutcome::Failed, "not an Ogg file"},
    {"an Ogg stream that is not Vorbis",
     [](Bytes) {
         // The header announces one segment of 19 bytes: the 8 letters and the 11 bytes after
         // them. It is sealed so that the codec, not a bad checksum, gets refused.
         Bytes b = {'O', 'g', 'g', 'S', 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0,
                    1,   0,   0,   0,   0, 0,    0, 0, 0, 0, 0, 0, 1, 19};
         for (char c : std::string("OpusHead")) b.push_back(static_cast<std::uint8_t>(c));
         b.insert(b.end(), {1, 2, 0x38, 1, 0x80, 0xBB, 0, 0, 0, 0, 0});
         resealPage(b, pages(b)[0]);
         return b;
     },
     DecodeOutcome::Failed, "not an Ogg Vorbis stream"},
    {"a page in the middle lost its capture pattern",
     [](Bytes b) {
         const auto list = pages(b);
         // Not resealed, as the page no longer starts like one anyway. Pages before it still
         // decode, so the outcome is CutShort.
         b[list[list.size() / 2].at] = 'X';
         return b;
     },
     DecodeOutcome::CutShort, "damaged"},
    {"a sample rate past the cap",
     [](Bytes b) {
         // The first page has one segment, so its packet starts at 27 + 1 = 28. The rate is 12
         // bytes in, after the 7-byte type and name, 4 of version and 1 of channels.
         putLe32(b, 28 + 12, 1'000'000);
         resealPage(b, pages(b)[0]);
         return b;
     },
     DecodeOutcome::Failed, "sample rate"},
    {"more channels than the cap",
     [](Bytes b) {
         b[28 + 11] = 9;
         resealPage(b, pages(b)[0]);
         return b;
     },
     DecodeOutcome::Failed, "channels"},
    {"a length past the cap",
     [](Bytes b) {
         const Page last = pages(b).back();
         // The last page's granule gives the stream's length in frames. 0xF0000000 is about 4.03
         // billion, or 25 hours at 44100.
         putLe32(b, last.at + 6, 0xF0000000u);
         resealPage(b, last);
         return b;
     },
     DecodeOutcome::Failed, "claims"},
    {"a comment count past its packet",
     [](Bytes b) {
         // 2^30 comments of at least 4 bytes each would need 2^32 bytes, which wraps to 0 in 32
         // bits, so a size check done that way would pass.
         putLe32(b, commentCountAt(b), 0x40000000u);
         resealPage(b, pages(b)[1]);
         return b;
     },
     DecodeOutcome::Failed, "comment header"},
    {"a comment length near 4 GiB",
     [](Bytes b) {
         const std::size_t count = commentCountAt(b);
         // One comment, so that the length after it is the first one read. 0xFFFFFFFF added to a
         // 32-bit offset wraps to one less than the offset.
         putLe32(b, count, 1);
         putLe32(b, count + 4, 0xFFFFFFFFu);
         resealPage(b, pages(b)[1]);
         return b;
     },
     DecodeOutcome::Failed, "comment header"},
};

TEST(VorbisDecoder, BadInputGivesAnErrorOrWhatIsThereAndSaysWhy) {
    const Bytes good = readClip("Sound_FX");
    const auto reference = decodeVorbisFloat(good);
    for (const auto& bad : kBadInputs) {
        SCOPED_TRACE(bad.name);
        const Bytes file = bad.make(good);
        const auto pcm = decodeVorbisFloat(file);
        EXPECT_EQ(pcm.outcome, bad.outcome) << pcm.message;
        EXPECT_NE(pcm.message.find(bad.says), std::string::npos) << pcm.message;
        if (pcm.outcome == DecodeOutcome::Failed) {
            EXPECT_TRUE(pcm.samples.empty());
        } else {
            // what is there is the start of the clip, sample for sample
            ASSERT_GT(pcm.frames(), 0u);
            // Must stop the test on failure: std::equal below runs over pcm's length and would
            // read past the end of a shorter reference.
            ASSERT_LT(pcm.frames(), reference.frames());
            EXPECT_TRUE(
                std::equal(pcm.samples.begin(), pcm.samples.end(), reference.samples.begin()));
        }

        // the stream opens exactly when there is something to play, and ends the same way
        std::string error;
        auto stream = VorbisStream::open(file, error);
        ASSERT_EQ(stream.has_value(), pcm.outcome != DecodeOutcome::Failed);
        if (!stream) {
            EXPECT_EQ(error, pcm.message);
            continue;
        }
        std::vector<float> piece(8192);
        std::size_t frames = 0;
        while (const std::size_t got = stream->read(piece)) frames += got;
        EXPECT_EQ(frames, pcm.frames());
        EXPECT_EQ(stream->problem(), pcm.message);
    }
}

}  // namespace
}  // namespace flagtable
