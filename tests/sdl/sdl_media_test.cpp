/*
 * Tests the mapping of locales to language names and the audio path from a shipped Ogg file to
 * mixed output. The playback tests compare the code with a simpler reference: a stream or WAV copy
 * with a whole decode, run copies with one-frame renders, mixing arithmetic with SDL's own, the
 * mixer with a small model of one device. Helpers load clips, collect SDL's log lines and poll for
 * work done on other threads. Tests that open devices pick an SDL driver through the environment
 * before audio starts, and that setting outlasts the test. Helpers using ASSERT end only
 * themselves on failure, so their callers run on.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/locale_names.h"
#include "platform/media_probe.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/decoded_music.h"
#include "platform/sdl/device_on_demand.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/sample_cursor.h"
#include "platform/sdl/streamed_clip.h"
#include "platform/sdl/wave_file_clip.h"
#include "text/scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>

namespace flagtable {
namespace {

// The cases fix that only the language part counts, with either separator, in either letter case
// and whatever region or encoding follows. All three Norwegian codes share one name, and a locale
// without a known language gives "Unknown", not an empty name.
TEST(LocaleNames, MapsLocalesToEnglishLanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},      {"en_US.UTF-8", "English"},
        {"fi_FI", "Finnish"},   {"sv-SE", "Swedish"},
        {"sv_FI", "Swedish"},   {"nb", "Norwegian"},
        {"nn_NO", "Norwegian"}, {"no", "Norwegian"},
        {"da_DK", "Danish"},    {"fr_CA", "French"},
        {"FR", "French"},       {"de_DE", "German"},
        {"es", "Spanish"},      {"pt_BR", "Portuguese"},
        {"ja", "Japanese"},     {"C", "Unknown"},
        {"", "Unknown"},        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(languageNameForLocale(locale), name) << locale;
}

// Makes a mono clip in which frame i holds i * 10, so a rendered value tells which frame it came
// from: 790 is frame 79. At 100 frames a second one frame lasts 10 ms. Beyond 3277 frames the
// values no longer fit 16 bits.
PcmClip ramp(std::size_t frames) {
    PcmClip clip;
    clip.channelCount = 1;
    clip.sampleRate = 100;
    clip.frameCount = frames;
    for (std::size_t i = 0; i < frames; ++i)
        clip.samples.push_back(static_cast<std::int16_t>(i * 10));
    return clip;
}

TEST(SampleCursor, StartsAnywhereLoopsAndEnds) {
    PcmClip clip = ramp(100);  // one second
    SampleCursor cursor;
    std::vector<std::int16_t> out(30);

    // 0.5 s is frame 50, so the block holds frames 50 to 79 and the play head stops on frame 80,
    // or 0.8 s.
    cursor.start(clip, 0.5);
    cursor.render(clip, out.data(), 30);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[29], 790);
    EXPECT_DOUBLE_EQ(cursor.positionSeconds(clip), 0.8);

    cursor.render(clip, out.data(), 30);  // runs out after 20 frames
    EXPECT_FALSE(cursor.playing());
    EXPECT_EQ(out[19], 990);
    // This slot held 700 from the block before, so a zero proves that the cursor clears the rest
    // of the buffer when the clip ends instead of leaving old sound in it.
    EXPECT_EQ(out[20], 0);
    EXPECT_DOUBLE_EQ(cursor.positionSeconds(clip), 0);

    cursor.setLoop(true);
    // Frames 90 to 99 fill the first ten slots, and slot 10 already holds frame 0 again. The other
    // twenty frames leave the head at frame 20, or 0.2 s.
    cursor.start(clip, 0.9);
    cursor.render(clip, out.data(), 30);
    EXPECT_TRUE(cursor.playing());
    EXPECT_EQ(out[10], 0) << "back at the start without a gap";
    EXPECT_NEAR(cursor.positionSeconds(clip), 0.2, 1e-9);

    // The new pitch takes effect from the current place. From frame 20 in steps of two, the second
    // output is frame 22, and ten outputs end on frame 40.
    cursor.setPitch(2);
    cursor.render(clip, out.data(), 10);
    EXPECT_EQ(out[1], 220);
    EXPECT_NEAR(cursor.positionSeconds(clip), 0.4, 1e-9);
    // From frame 40 in half steps, the second output falls at 40.5 and is interpolated between 400
    // and 410.
    cursor.setPitch(0.5f);
    cursor.render(clip, out.data(), 2);
    EXPECT_EQ(out[1], 405) << "between two samples";

    cursor.stop();
    EXPECT_FALSE(cursor.playing());
    // Looping is still on here, so this also fixes that a start beyond the end leaves the cursor
    // stopped rather than wrapping it round.
    cursor.start(clip, 1.5);  // past the end
    EXPECT_FALSE(cursor.playing());
}

// Reads the compressed bytes of a shipped clip, named without folder or extension. A file that
// cannot be opened yields an empty vector and no error here, so the failure shows up in the
// caller's check of the decode.
std::vector<std::uint8_t> shippedClip(const std::string& name) {
    std::ifstream in(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/" + name + ".ogg",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The start music decoded whole and as a stream.
struct BothWays {
    // Members are initialised in the order declared: both decodes read `file` and write `error`,
    // so these two must stay first. Tests also unpack the struct by position, so a reordering has
    // to be carried into their structured bindings.
    std::vector<std::uint8_t> file = shippedClip("MusicStart");
    std::string error;
    std::shared_ptr<PcmClip> whole = decodeClip(file, 44100, 2, error);
    std::unique_ptr<StreamedClip> stream = StreamedClip::open(file, error);
};

// SDL's log lines that start with `prefix`, while it lives.
class SdlLogLines {
  public:
    // Replaces SDL's one process-wide log function and keeps the earlier one for the destructor to
    // put back. Two of these must therefore end in the reverse order of their making. While one
    // lives, lines without the prefix are dropped, not passed on. SDL holds a pointer to this
    // object, so it has to stay where it is.
    explicit SdlLogLines(std::string prefix) : prefix_(std::move(prefix)) {
        SDL_LogGetOutputFunction(&before_, &beforeData_);
        SDL_LogSetOutputFunction(&SdlLogLines::take, this);
    }
    ~SdlLogLines() { SDL_LogSetOutputFunction(before_, beforeData_); }
    // Returns a copy made under the lock, since an audio thread may log while the test looks at
    // the lines.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    // SDL hands back the pointer given at registration, through which this static function reaches
    // its object. It can run on whichever thread logs, hence the lock before the list grows.
    static void SDLCALL take(void* self, int, SDL_LogPriority, const char* message) {
        auto& log = *static_cast<SdlLogLines*>(self);
        std::lock_guard lock(log.mutex_);
        if (std::string_view(message).starts_with(log.prefix_)) log.lines_.emplace_back(message);
    }
    std::string prefix_;
    SDL_LogOutputFunction before_ = nullptr;
    void* beforeData_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A stream's frames against the whole decode's, read as a play head reads them.
void expectTheFramesInAnyOrder(FrameSource& stream, PcmClip& whole) {
    // Needs a stereo clip of at least 20,000 frames: the buffers below hold two samples, and the
    // loops read the first 20,000 frames and the last 5000 without checking the length.
    ASSERT_EQ(stream.frames(), whole.frames());
    std::int16_t expected[2], got[2];
    const auto same = [&](std::size_t index) {
        whole.frame(index, expected);
        stream.frame(index, got);
        return expected[0] == got[0] && expected[1] == got[1];
    };
    // in order across several blocks, then the loop's jump from the end to the start
    for (std::size_t i = 0; i < 20000; ++i) ASSERT_TRUE(same(i)) << "frame " << i;
    for (std::size_t i = stream.frames() - 5000; i < stream.frames(); ++i)
        ASSERT_TRUE(same(i)) << "frame " << i;
    ASSERT_TRUE(same(0));
    ASSERT_TRUE(same(1));
    // The fixed seed repeats the same forty jumps on each run, so a failure can be reproduced.
    // Reading three frames after each jump also tests going on from the new place, and the bound
    // keeps a jump near the end inside the clip.
    std::mt19937 random(7);
    for (int n = 0; n < 40; ++n) {
        const std::size_t at = random() % stream.frames();
        for (std::size_t i = at; i < std::min(at + 3, stream.frames()); ++i)
            ASSERT_TRUE(same(i)) << "frame " << i << " after a jump";
    }
}

TEST(StreamedClip, GivesTheFramesOfTheWholeDecodeInAnyOrder) {
    BothWays clip;
    ASSERT_TRUE(clip.whole && clip.stream) << clip.error;
    auto& [file, error, whole, stream] = clip;
    EXPECT_EQ(stream->frames(), 767340u) << "17.4 s at 44.1 kHz";
    // The block decoder is run over the whole clip first and must match the one-pass decode in
    // every sample. If this holds and the check below fails, the fault lies in seeking or
    // buffering rather than in decoding.
    const auto inBlocks = StreamedClip::decodeWhole(file, error);
    ASSERT_TRUE(inBlocks) << error;
    EXPECT_EQ(inBlocks->samples, whole->samples) << "held whole, decoded a block at a time";
    expectTheFramesInAnyOrder(*stream, *whole);
}

TEST(WaveFileClip, GivesTheFramesOfTheWholeDecodeInAnyOrder) {
    testing::ScratchFolder folder;
    BothWays clip;
    ASSERT_TRUE(clip.whole) << clip.error;
    // The copy is written to a folder and then found again from that folder and the compressed
    // bytes, so both calls must be given the same bytes.
    ASSERT_TRUE(writeDecodedMusic(folder.path(), clip.file, clip.error)) << clip.error;
    auto copy = WaveFileClip::open(decodedMusicFile(folder.path(), clip.file), clip.error);
    ASSERT_TRUE(copy) << clip.error;
    EXPECT_EQ(copy->rate(), 44100);
    EXPECT_EQ(copy->channels(), 2);
    expectTheFramesInAnyOrder(*copy, *clip.whole);
}

// Puts the lowest byte first, as WAV size fields have it: 3 becomes 03 00 00 00.
std::string le32Bytes(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xff);
    return bytes;
}

TEST(WaveFileClip, RefusesWhatIsNotWhole16BitPcmAndPlaysSilenceWhereItCannotBeRead) {
    testing::ScratchFolder folder;
    const auto file = shippedClip("MusicStart");
    std::string error;
    ASSERT_TRUE(writeDecodedMusic(folder.path(), file, error)) << error;
    const std::string good = testing::readFile(decodedMusicFile(folder.path(), file));
    // Overwrites bytes in a copy of the good file without changing its length, so each damaged
    // file differs from it in one field alone.
    const auto with = [&](std::size_t at, const std::string& bytes) {
        return std::string(good).replace(at, bytes.size(), bytes);
    };
    // The offsets are those of a plain 44-byte WAV header: form type at 8, format chunk at 12,
    // with its sample format at 20, channels at 22 and bits at 34, and the data chunk at 36.
    // Two-byte values pass their length because a zero byte would otherwise end the string. The
    // 11-byte file stops inside the opening 12 bytes, and the last case lacks one byte of the
    // samples its header promises.
    const std::pair<std::string, std::string> refused[] = {
        {"", "is not a WAV file"},
        {good.substr(0, 11), "is not a WAV file"},
        {with(8, "AVI "), "is not a WAV file"},
        {with(20, std::string("\x03\x00", 2)), "is not 16-bit PCM"},  // floats
        {with(22, std::string("\x09\x00", 2)), "is not 16-bit PCM"},  // nine channels
        {with(34, std::string("\x08\x00", 2)), "is not 16-bit PCM"},  // 8-bit samples
        {with(12, "junk"), "holds no format and samples"},
        {with(36, "junk"), "holds no format and samples"},
        {good.substr(0, good.size() - 1), "is cut short"},
    };
    for (const auto& [bytes, says] : refused) {
        // Cleared each time, so the message of the case before cannot satisfy the check. Only the
        // start is compared, which leaves the message free to add details.
        error.clear();
        EXPECT_FALSE(WaveFileClip::open(folder.write("damaged.wav", bytes), error)) << says;
        EXPECT_TRUE(error.starts_with(says)) << says << ": " << error;
    }
    EXPECT_FALSE(WaveFileClip::open(folder.path() / "none.wav", error));
    EXPECT_EQ(error, "cannot be opened");

    // Another writer's chunk, of an odd length and its pad byte, before the samples.
    const std::string extra =
        good.substr(0, 36) + "LIST" + le32Bytes(3) + "abc" + '\0' + good.substr(36);
    // The inserted chunk takes 12 bytes: a tag and a size of four each, three of content and one
    // of padding. A reader that skipped only the stated three bytes would look for the next chunk
    // one byte early.
    const auto whole = StreamedClip::decodeWhole(file, error);
    ASSERT_TRUE(whole) << error;
    auto clip = WaveFileClip::open(folder.write("cut.wav", extra), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), whole->frames());

    // Cut short after it opened: the frames before the cut, then silence, said once.
    constexpr std::size_t kLeft = 100000;
    // Samples begin at byte 56, the 44-byte header plus the 12-byte chunk, and a stereo frame
    // takes 4 bytes. The file now ends exactly after frame 99,999, while the open clip still
    // reports its full length.
    std::filesystem::resize_file(folder.path() / "cut.wav", 56 + 4 * kLeft);
    // The frame number in this prefix is kLeft written out, so the two must change together.
    SdlLogLines log("flagtable: music plays silent from frame 100000");
    std::int16_t got[2], wanted[2];
    // Walks over the cut, twenty frames on each side, so that a slip of one frame in either
    // direction shows.
    for (std::size_t i = kLeft - 20; i < kLeft + 20; ++i) {
        clip->frame(i, got);
        whole->frame(i, wanted);
        if (i >= kLeft) wanted[0] = wanted[1] = 0;
        ASSERT_EQ(got[0], wanted[0]) << "frame " << i;
        ASSERT_EQ(got[1], wanted[1]) << "frame " << i;
    }
    // A jump deeper into the lost part must be silent too and must not log a second time, which
    // the count below checks.
    clip->frame(kLeft + 50000, got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(MixerAudio, MusicPlaysFromItsDecodedCopy) {
    testing::ScratchFolder folder;
    const auto file = shippedClip("MusicStart");
    std::string error;
    ASSERT_TRUE(writeDecodedMusic(folder.path(), file, error)) << error;
    // The copy's samples all made 1000, which no decoding gives.
    const auto copy = decodedMusicFile(folder.path(), file);
    std::string bytes = testing::readFile(copy);
    // The bytes e8 03 are 1000 with the low byte first. Starting at 44 leaves the header intact,
    // so the altered copy still opens as a valid file.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) bytes.replace(at, 2, "\xe8\x03");
    folder.write(copy.filename().string(), bytes);
    MixerAudio audio(MixerAudio::Output::Caller, error, folder.path());
    auto music =
        audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/MusicStart.ogg");
    // Starts at 1 s and renders 40,000 frames, under a second of sound, so the end of the 17.4 s
    // clip is not reached. No volume is set, so each sample must come through as exactly 1000. A
    // single other value would mean that the Ogg file was decoded instead.
    music->play(1.0f);
    std::vector<std::int16_t> out(2 * 40000);
    audio.renderMusic(out);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1000), static_cast<std::ptrdiff_t>(out.size()));
}

TEST(DecodedMusic, TheBuildDecodedEachShippedMusicClipBesideTheProgram) {
    const std::filesystem::path folder = FLAGTABLE_DECODED_MUSIC_DIR;
    std::set<std::filesystem::path> expected, found;
    for (const auto& entry :
         std::filesystem::directory_iterator(FLAGTABLE_SOURCE_ASSET_DIR "/audio")) {
        if (entry.path().extension() != ".ogg") continue;
        const auto seconds = oggVorbisDurationSeconds(entry.path().string());
        ASSERT_TRUE(seconds) << entry.path();
        // Clips up to this length are not treated as music and need no copy. Using the mixer's own
        // constant keeps the test in step with it.
        if (*seconds <= MixerAudio::kMusicLongerThanSeconds) continue;
        const auto file = shippedClip(entry.path().stem().string());
        // The copy is looked up by the clip's current bytes, so a clip that was replaced without a
        // new decode has no copy here and fails. Equal frame counts then show that the copy is
        // complete.
        const auto copy = decodedMusicFile(folder, file);
        std::string error;
        auto clip = WaveFileClip::open(copy, error);
        auto stream = StreamedClip::open(file, error);
        ASSERT_TRUE(clip && stream) << copy << " " << error;
        EXPECT_EQ(clip->frames(), stream->frames()) << entry.path();
        expected.insert(copy);
    }
    // Comparing the two sets finds a missing copy as well as a leftover one, and any other file in
    // the folder fails too. The count of three has to follow when music is added or dropped.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.insert(entry.path());
    EXPECT_EQ(expected.size(), 3u) << "the start's, the loop's and the round's music";
    EXPECT_EQ(found, expected) << "no copies of music no longer shipped";
}

TEST(SampleCursor, CopiesWholeRunsAcrossBlocksAndTheLoopAsFrameByFrame) {
    BothWays clip;
    ASSERT_TRUE(clip.whole && clip.stream) << clip.error;
    auto& [file, error, whole, stream] = clip;
    // At the clip's pace from whole frames, blocks go as runs; a half-frame
    // start interpolates every frame.
    for (const double from : {17.0, 17.0 + 0.5 / 44100}) {
        SampleCursor runs, expected;
        for (SampleCursor* c : {&runs, &expected}) c->setLoop(true);
        runs.start(*stream, from);
        expected.start(*whole, from);
        std::vector<std::int16_t> got(2 * 3000), want(2 * 3000);
        std::vector<std::int16_t> frame(2);
        // 17,640 frames remain from the start point to the end, so the loop falls inside the sixth
        // block, after 2640 of its frames. The jump is thus tested within a block and not only at
        // a border.
        for (int block = 0; block < 20; ++block) {  // 60,000 frames: past the end, from the start
            runs.render(*stream, got.data(), 3000);
            // The reference asks for one frame per call, so it never has a longer run to copy, and
            // it reads the whole decode while the other cursor reads the stream.
            for (std::size_t f = 0; f < 3000; ++f) {
                expected.render(*whole, frame.data(), 1);
                std::copy(frame.begin(), frame.end(), want.begin() + 2 * f);
            }
            ASSERT_EQ(got, want) << "from " << from << ", block " << block;
        }
        EXPECT_DOUBLE_EQ(runs.positionSeconds(*stream), expected.positionSeconds(*whole));
    }
    // Without output the play head moves the same, looping or ending.
    SampleCursor looping, ending;
    looping.setLoop(true);
    for (SampleCursor* c : {&looping, &ending}) {
        c->start(*stream, 17.0);
        c->render(*stream, nullptr, 60000);
    }
    // Start frame plus 60,000 less one clip length is frame 42,360, about 0.96 s. The same call
    // without looping runs out and stops.
    EXPECT_DOUBLE_EQ(looping.positionSeconds(*stream), (749700.0 + 60000 - 767340) / 44100);
    EXPECT_FALSE(ending.playing());
}

TEST(StreamedClip, ACutFileStreamsWhatItHoldsThenSilence) {
    auto file = shippedClip("MusicLoop");
    file.resize(file.size() / 2);
    std::string error;
    auto stream = StreamedClip::open(file, error);
    ASSERT_TRUE(stream) << error;
    // Half of the file's bytes need not be half of its time, so the length is only bounded,
    // between 10 and 25 s.
    EXPECT_GT(stream->frames(), 44100u * 10) << "what is left of it";
    EXPECT_LT(stream->frames(), 44100u * 25);
    std::int16_t frame[2] = {1, 1};
    bool sound = false;
    for (std::size_t i = 0; i < 44100; ++i) {
        stream->frame(i, frame);
        sound = sound || frame[0] != 0;
    }
    EXPECT_TRUE(sound);
    // Thirty bytes end inside the first Ogg page, before the stream's format can be read, so
    // opening must fail and say why.
    EXPECT_FALSE(
        StreamedClip::open(std::vector<std::uint8_t>(file.begin(), file.begin() + 30), error));
    EXPECT_FALSE(error.empty());
}

TEST(DecodeClip, ABlockConvertsAsEachSampleRoundedToNearestEvenAndClipped) {
    // Holds the borders of the rounding besides ordinary values: ties between two steps, full
    // scale on both sides, values far beyond it, NaN and negative zero. 32767.5 is a tie that
    // rounds up to 32768 and must then be clipped to 32767.
    std::vector<float> in = {0.5f,         -1.0f,        1.0f,          3.2f / 32768,
                             2.5f / 32768, 3.5f / 32768, -2.5f / 32768, 32767.5f / 32768,
                             -1.5f,        40.0f,        -1e30f,        std::nanf(""),
                             -0.0f,        1.0f / 65536, -1.0f / 65536, 32766.5f / 32768};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> around(-1.1f, 1.1f);
    while (in.size() < 1003) in.push_back(around(random));  // a length no vector width divides
    std::vector<std::int16_t> out(in.size());
    toSamples16(in, out.data());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // lrintf rounds a tie to the even number in the default rounding mode: 2.5 gives 2 and 3.5
        // gives 4. NaN has no integer value, so its expected result is set by hand.
        const long reference = std::isnan(in[i]) ? -32768 : std::lrintf(in[i] * 32768.0f);
        EXPECT_EQ(out[i], std::clamp(reference, -32768L, 32767L))
            << "sample " << i << ": " << in[i];
    }
    EXPECT_EQ(out[4], 2) << "half to even";
    EXPECT_EQ(out[5], 4);
    EXPECT_EQ(out[7], 32767);
    EXPECT_EQ(out[11], -32768) << "NaN";
}

TEST(DecodeClip, MatchesTheOutputFormatAndRoundsLikeTheConverterBefore) {
    EXPECT_EQ(toSample16(0.5f), 16384);
    EXPECT_EQ(toSample16(-1.0f), -32768);
    EXPECT_EQ(toSample16(1.0f), 32767) << "clipped";
    EXPECT_EQ(toSample16(3.2f / 32768), 3);
    const auto file = shippedClip("Sound_FX");
    std::string error;
    const auto stereo = decodeClip(file, 44100, 2, error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->frames(), 114660u) << "2.6 s";
    // Asking for another rate and for mono makes both conversions run. The length is compared in
    // seconds, because the frame count changes with the rate.
    const auto converted = decodeClip(file, 48000, 1, error);
    ASSERT_TRUE(converted) << error;
    EXPECT_EQ(converted->channels(), 1);
    // SDL's resampler keeps back a few milliseconds of its filter at the end
    EXPECT_NEAR(converted->seconds(), 2.6, 0.02);
    EXPECT_FALSE(decodeClip({1, 2, 3}, 44100, 2, error));
}

TEST(MixerAudio, AddsVoicesAsSdlMixedThem) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int volume : {0, 1, 37, 64, 127, kFullMixVolume}) {
        std::vector<std::int16_t> voice(4096), ours(4096), sdls(4096);
        // Both targets start from the same noise, so the test covers adding to sound already
        // there, including sums beyond 16 bits, where ours must clip just as SDL does.
        for (std::size_t i = 0; i < voice.size(); ++i) {
            voice[i] = static_cast<std::int16_t>(sample(random));
            ours[i] = sdls[i] = static_cast<std::int16_t>(sample(random));  // sums clip often
        }
        addScaled(ours.data(), voice, volume);
        // SDL takes the length in bytes, not samples: 4096 samples are 8192 bytes.
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(sdls.data()),
                           reinterpret_cast<const Uint8*>(voice.data()), AUDIO_S16SYS,
                           static_cast<Uint32>(voice.size() * sizeof(std::int16_t)), volume);
        EXPECT_EQ(ours, sdls) << "volume " << volume;
    }
}

TEST(MixerAudio, VoicesOnTheDummyDriver) {
    // Must come before the mixer is made, because SDL chooses its driver when audio is
    // initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    MixerAudio audio(MixerAudio::Output::Devices, error);
    if (!audio.audible()) GTEST_SKIP() << "no dummy audio: " << error;
    auto voice = audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/Sound_FX.ogg");
    auto silent = audio.createVoice(std::string());
    voice->play(0.25f);
    EXPECT_TRUE(voice->playing());
    // Not an exact comparison: the device's thread may already have moved the play head between
    // the two calls.
    EXPECT_GE(voice->position(), 0.25f);
    silent->play(0);
    EXPECT_FALSE(silent->playing()) << "a clip of no length";
    voice->stop();
    EXPECT_FALSE(voice->playing());
    EXPECT_EQ(voice->position(), 0.0f);
}

TEST(MixerAudio, SilentVoicesFollowTheFrameTime) {
    std::string error;
    MixerAudio audio(MixerAudio::Output::Silent, error);
    ASSERT_FALSE(audio.audible());
    auto voice = audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/Sound_FX.ogg");
    voice->setLoop(false);
    // With no device, only advance moves the play head: 0.1 s plus 0.2 s gives 0.3 s. The 100 s
    // step then goes far past the 2.6 s clip, and with looping off the voice ends.
    voice->play(0.1f);
    audio.advance(0.2);
    EXPECT_NEAR(voice->position(), 0.3f, 1e-3);
    audio.advance(100);
    EXPECT_FALSE(voice->playing());
}

TEST(MixerAudio, RampsAVolumeChangeEvenlyAcrossTheBlock) {
    constexpr int kFrames = 1000;
    const std::vector<std::int16_t> voice(2 * kFrames, 20000);
    for (const auto& [from, to] : {std::pair{0, 128}, {128, 0}, {64, 32}, {37, 38}, {90, 90}}) {
        std::vector<std::int16_t> out(voice.size(), 0);
        addRamped(out.data(), voice, 2, from, to);
        // The first frame must still have the old volume, or a step would be heard where two
        // blocks meet. For 37 of 128 that is 20000 * 37 / 128, cut to 5781.
        EXPECT_EQ(out[0], 20000 * from / kFullMixVolume) << from << " to " << to;
        for (std::size_t f = 1; f < kFrames; ++f) {
            ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "both channels of a frame alike";
            const int step = out[2 * f] - out[2 * (f - 1)];
            // The change is shared over 1000 frames, plus one for integer rounding: from 0 to 128
            // a step may be at most 21, from 64 to 32 at most 6.
            ASSERT_LE(std::abs(step), 20000 * std::abs(to - from) / kFullMixVolume / kFrames + 1)
                << from << " to " << to << ", frame " << f;
            ASSERT_TRUE(to >= from ? step >= 0 : step <= 0) << "frame " << f;
        }
        // The last frame may stop one step short of the new volume, which the next block then
        // starts from.
        EXPECT_NEAR(out.back(), 20000 * to / kFullMixVolume, 20000 / kFrames + 1);
    }
    // At one volume, with sums that clip, as addScaled (and SDL) adds.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> noise(4096), ramped(4096), scaled(4096);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::int16_t>(sample(random));
        ramped[i] = scaled[i] = static_cast<std::int16_t>(sample(random));
    }
    // A ramp between equal volumes has to match the plain mix bit for bit, so music at a steady
    // volume sounds the same whichever function mixes it.
    addRamped(ramped.data(), noise, 2, 77, 77);
    addScaled(scaled.data(), noise, 77);
    EXPECT_EQ(ramped, scaled);
}

// The mixer before music and effects took a device each: every voice on one
// device of 2048-frame blocks, each block at the volume its voice had as it began.
struct OneDeviceMix {
    struct Voice {
        std::shared_ptr<PcmClip> clip;
        SampleCursor cursor;
        int volume = kFullMixVolume;
        std::vector<std::int16_t> raw;    // its last block's samples, before its volume
        std::vector<std::int16_t> heard;  // and after: its part of the mix
    };
    static constexpr std::size_t kBlockFrames = 2048;
    Voice music, effect;

    // Renders the next block of each voice but never sums the two, so that music and effects can
    // be compared separately. Both buffers are cleared first: a voice that is not playing leaves
    // silence, not its previous block.
    void mixBlock() {
        for (Voice* voice : {&music, &effect}) {
            voice->raw.assign(2 * kBlockFrames, 0);
            voice->heard.assign(voice->raw.size(), 0);
            if (!voice->cursor.playing()) continue;
            voice->cursor.render(*voice->clip, voice->raw.data(), kBlockFrames);
            addScaled(voice->heard.data(), voice->raw, voice->volume);
        }
    }
};

// Gives the nearest whole mixing step: 0.5 becomes 64, and 0.15, which is 19.2 steps, becomes 19.
int mixVolume(float volume) {
    return static_cast<int>(std::lround(volume * kFullMixVolume));
}

// The music through the mixer against the mix of one device, the music's
// copies looked for in `decodedMusic`.
void expectTheMixOfOneDevice(const std::filesystem::path& decodedMusic) {
    std::string error;
    MixerAudio audio(MixerAudio::Output::Caller, error, decodedMusic);
    ASSERT_TRUE(audio.audible());
    const std::string folder = std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/";
    auto music = audio.createVoice(folder + "MusicStart.ogg");
    auto effect = audio.createVoice(folder + "Sound_FX.ogg");
    OneDeviceMix before;
    before.music.clip = StreamedClip::decodeWhole(shippedClip("MusicStart"), error);
    before.effect.clip = decodeClip(shippedClip("Sound_FX"), 44100, 2, error);
    ASSERT_TRUE(before.music.clip && before.effect.clip) << error;

    // A music block each: a step down, a fade in steps to silence, back up,
    // and on past the music's end, where it loops.
    const std::vector<float> musicVolumes = {0.5f, 0.5f,  0.25f, 0.2f, 0.15f,
                                             0.1f, 0.05f, 0.0f,  0.0f, 0.5f};
    // One music block covers four blocks of the model, 8192 frames. A hundred of them are 819,200
    // frames, so the 17.4 s music loops and ends near 1.2 s.
    constexpr std::size_t kMusicBlockFrames = 4 * OneDeviceMix::kBlockFrames;
    constexpr int kMusicBlocks = 100;  // 18.6 s
    music->setLoop(true);
    before.music.cursor.setLoop(true);
    std::vector<std::int16_t> musicOut(2 * kMusicBlockFrames), effectsOut(musicOut.size());
    // Starts at the first block's own volume, so that block is expected without a ramp and
    // compared exactly.
    int lastVolume = mixVolume(musicVolumes[0]);
    for (int block = 0; block < kMusicBlocks; ++block) {
        const float volume = musicVolumes[std::min<std::size_t>(block, musicVolumes.size() - 1)];
        // Set before play in the first block, so the music begins at this volume instead of
        // ramping to it.
        music->setVolume(volume);
        before.music.volume = mixVolume(volume);
        if (block == 0) {
            music->play(0);
            before.music.cursor.start(*before.music.clip, 0);
        }
        if (block == 1) {
            effect->play(0.5f);
            before.effect.cursor.start(*before.effect.clip, 0.5);
        }
        audio.renderMusic(musicOut);
        for (std::size_t part = 0; part < 4; ++part) {
            const auto at = static_cast<std::ptrdiff_t>(part * 2 * OneDeviceMix::kBlockFrames);
            // The effect's volume never changes, so each quarter must equal the model exactly. The
            // offset counts interleaved samples, two to a frame: the last quarter starts at
            // 12,288.
            audio.renderEffects(
                std::span(effectsOut)
                    .subspan(static_cast<std::size_t>(at), 2 * OneDeviceMix::kBlockFrames));
            before.mixBlock();
            ASSERT_TRUE(std::equal(before.effect.heard.begin(), before.effect.heard.end(),
                                   effectsOut.begin() + at))
                << "effects, block " << block;
            for (std::size_t i = 0; i < before.music.heard.size(); ++i) {
                const int got = musicOut[static_cast<std::size_t>(at) + i];
                const int wanted = before.music.heard[i];
                if (lastVolume == before.music.volume) {
                    ASSERT_EQ(got, wanted) << "music, block " << block << ", sample " << i;
                    continue;
                }
                // Between the sample at the last block's volume and at this one's.
                const int atLast = before.music.raw[i] * lastVolume / kFullMixVolume;
                // The first stereo frame of the music block must still be at the old volume
                // exactly.
                if (part == 0 && i < 2) {
                    ASSERT_EQ(got, atLast) << "a ramp, no step: " << block;
                }
                ASSERT_LE(got, std::max(atLast, wanted)) << "block " << block << ", " << i;
                ASSERT_GE(got, std::min(atLast, wanted)) << "block " << block << ", " << i;
            }
        }
        lastVolume = before.music.volume;
        // Tells the mixer how much time the block took. The model's cursor moves by rendering
        // alone, so the equal positions after the loop show that this call does not move the music
        // a second time.
        audio.advance(static_cast<double>(kMusicBlockFrames) / 44100);
    }
    EXPECT_FLOAT_EQ(music->position(),
                    static_cast<float>(before.music.cursor.positionSeconds(*before.music.clip)));
    EXPECT_LT(music->position(), 2.0f) << "looped";
    EXPECT_FALSE(effect->playing());
}

TEST(MixerAudio, MusicAndEffectsSoundAsTheyDidOnOneDeviceBesidesTheRamps) {
    testing::ScratchFolder scratch;
    const auto start = shippedClip("MusicStart");
    const auto loop = shippedClip("MusicLoop");
    std::string error;
    ASSERT_TRUE(writeDecodedMusic(scratch.path() / "own", start, error)) << error;
    ASSERT_TRUE(writeDecodedMusic(scratch.path() / "other", loop, error)) << error;
    // Puts the loop's samples under the name looked up for the start music. The mixer then finds a
    // file that opens well and has to recognise from its content that it holds another sound.
    std::filesystem::rename(decodedMusicFile(scratch.path() / "other", loop),
                            decodedMusicFile(scratch.path() / "other", start));
    // Music plays from its decoded copy, or without a copy of the same sound
    // is decoded as it plays, and says so.
    const std::tuple<const char*, std::filesystem::path, const char*> cases[] = {
        {"no folder", {}, nullptr},
        {"its own copy", scratch.path() / "own", nullptr},
        {"no copy", scratch.path() / "none", "cannot be opened"},
        {"another's copy", scratch.path() / "other", "holds another sound"},
    };
    for (const auto& [name, folder, says] : cases) {
        SCOPED_TRACE(name);
        // Must exist before the mixer does, to catch what is logged while voices are made. A null
        // `says` means that no such line may appear; otherwise there must be exactly one, ending
        // in the reason.
        SdlLogLines log("flagtable: " + std::string(FLAGTABLE_SOURCE_ASSET_DIR) +
                        "/audio/MusicStart.ogg is decoded as it plays");
        expectTheMixOfOneDevice(folder);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), says ? 1u : 0u);
        if (says) {
            EXPECT_TRUE(lines[0].ends_with(says)) << lines[0];
        }
    }
}

// Waits for an audio thread or a worker, failing at a bound.
bool eventually(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// SDL's audio on its dummy driver, for one test.
struct DummyAudio : ::testing::Test {
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    // A device made inside a test is destroyed before TearDown shuts audio down, and this fixture
    // member outlives both.
    VoiceChannels channels;
};

TEST_F(DummyAudio, TheQuickDeviceOpensWhenAskedAndClosesAfterThreeIdleSecondsOfFrames) {
    int failures = 0;
    DeviceOnDemand device(audioFormat(44100, 2, 2048), channels,
                          [&](const std::string&) { ++failures; });
    EXPECT_FALSE(device.isOpen()) << "closed until asked for";
    device.request();
    ASSERT_TRUE(eventually([&] { return device.isOpen(); }));
    // Steps through 60 frames a second without waiting in real time. 179 frames are 2.98 s.
    // Without the one frame in use, the second run would bring the idle time close to 6 s.
    const auto frames = [&](int count, bool inUse) {
        for (int f = 0; f < count; ++f) device.advance(1.0 / 60, inUse);
    };
    frames(179, false);
    frames(1, true);  // an effect played: the idle time begins again
    frames(179, false);
    EXPECT_TRUE(device.isOpen()) << "2.98 s unused";
    // Two frames make 181, or 3.02 s. At 180 the sum of rounded sixtieths could fall on either
    // side of three seconds.
    frames(2, false);
    EXPECT_TRUE(eventually([&] { return !device.isOpen(); })) << "3 s unused";
    device.request();
    EXPECT_TRUE(eventually([&] { return device.isOpen(); })) << "open again for the next effect";
    EXPECT_EQ(failures, 0);
}

TEST_F(DummyAudio, AQuickDeviceThatCannotOpenSaysWhy) {
    std::atomic<int> failures = 0;
    std::string why;
    // Nine channels are more than SDL can open, so the request fails. `why` is written before the
    // atomic counter rises, so once the test sees the count, the text is complete. Both are
    // declared before the device and outlive it.
    DeviceOnDemand device(audioFormat(44100, 9, 2048), channels, [&](const std::string& error) {
        why = error;
        ++failures;
    });
    device.request();
    ASSERT_TRUE(eventually([&] { return failures > 0; }));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(failures, 1);
}

TEST(MixerAudio, EffectsPlayOnTheirOwnDeviceOrWhereThereIsNoneOnTheMusics) {
    // The disk driver opens as many devices as asked; the dummy driver only one.
    const std::pair<const char*, std::size_t> cases[] = {{"disk", 0}, {"dummy", 1}};
    for (const auto& [driver, linesSaid] : cases) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        SdlLogLines log("flagtable: effects play on the music's device");
        {
            // The inner scope ends the mixer before the log is counted, so lines logged while it
            // shuts down are counted as well.
            std::string error;
            MixerAudio audio(MixerAudio::Output::Devices, error);
            ASSERT_TRUE(audio.audible()) << driver << ": " << error;
            auto effect =
                audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/Sound_FX.ogg");
            effect->play(0);
            // Nothing here calls advance or renders, so the position can only grow if a running
            // device plays the effect, whether its own or the music's.
            EXPECT_TRUE(eventually([&] { return effect->position() > 0.1f; })) << driver;
        }
        EXPECT_EQ(log.lines().size(), linesSaid) << driver;
    }
}
}  // namespace
}  // namespace flagtable

#endif
