/*
 * Builds small PNG, Ogg Vorbis and MP4 files in memory and checks what the media probes read from
 * them or refuse. Byte writers feed the format builders, which compute correct sizes and
 * checksums, so a test can break one rule at a time and know that nothing else is wrong. Damage is
 * done in two ways: editing finished bytes, which breaks checksums, or editing the description
 * before it is serialised, which keeps them valid. The last test repeats the probes on real files.
 */
#include "platform/media_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace flagtable {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v with the highest byte first, as PNG and MP4 store numbers. The counter is signed
// because the loop ends when it drops below zero.
void be32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void be64(Bytes& b, std::uint64_t v) {
    be32(b, static_cast<std::uint32_t>(v >> 32));
    be32(b, static_cast<std::uint32_t>(v));
}
// Appends v with the lowest byte first, as Ogg and Vorbis store numbers.
void le32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void le64(Bytes& b, std::uint64_t v) {
    le32(b, static_cast<std::uint32_t>(v));
    le32(b, static_cast<std::uint32_t>(v >> 32));
}
void text(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// Bit-at-a-time CRCs, written independently of the probe's table versions.
std::uint32_t zlibCrc(const Bytes& b, std::size_t from, std::size_t count) {
    // This variant starts from all ones, takes bits lowest first and is inverted at the end;
    // oggCrc starts from zero, takes bits highest first and is not inverted. The two are not
    // interchangeable.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0);
    }
    return ~c;
}
std::uint32_t oggCrc(const Bytes& page) {
    std::uint32_t c = 0;
    for (auto v : page) {
        c ^= std::uint32_t{v} << 24;
        for (int k = 0; k < 8; ++k) c = (c << 1) ^ ((c & 0x80000000u) ? 0x04C11DB7u : 0);
    }
    return c;
}

// An empty optional is how a probe refuses its input, so the tests below check for a missing value
// and not for an exception.
std::optional<ImageSize> png(const Bytes& b) {
    return pngSizeFromBytes(b);
}
std::optional<double> ogg(const Bytes& b) {
    return oggVorbisDurationFromBytes(b);
}
std::optional<double> mp4(const Bytes& b) {
    return mp4DurationFromBytes(b);
}

// ---------------------------------------------------------------- PNG

Bytes makePng(std::uint32_t w, std::uint32_t h, const std::string& firstChunk = "IHDR") {
    Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length counts only the 13 data bytes: width, height and the five single-byte fields.
    be32(b, 13);
    text(b, firstChunk);
    be32(b, w);
    be32(b, h);
    b.insert(b.end(), {8, 6, 0, 0, 0});
    // A chunk's checksum covers its type and data but not its length, so it starts at offset 12
    // and spans 4 + 13 = 17 bytes.
    be32(b, zlibCrc(b, 12, 17));
    be32(b, 0);
    text(b, "IEND");
    // The checksum is computed before anything is appended, so the last four bytes are still the
    // IEND type.
    be32(b, zlibCrc(b, b.size() - 4, 4));
    return b;
}

TEST(PngSize, ReadsIhdr) {
    Bytes iend{'I', 'E', 'N', 'D'};
    ASSERT_EQ(zlibCrc(iend, 0, 4), 0xAE426082u);  // the well-known IEND CRC keeps the helper honest
    struct Case {
        std::uint32_t w, h;
    };
    // 0x7FFFFFFF is the largest dimension PNG allows; the next value up is refused in the test
    // below.
    for (Case c : {Case{640, 480}, Case{1, 1}, Case{0x7FFFFFFF, 3}, Case{160, 0x7FFFFFFF}}) {
        const auto size = png(makePng(c.w, c.h));
        ASSERT_TRUE(size) << c.w << "x" << c.h;
        EXPECT_EQ(size->width, c.w);
        EXPECT_EQ(size->height, c.h);
    }
}

TEST(PngSize, RefusesDamagedTruncatedAndImpossibleHeaders) {
    const Bytes good = makePng(640, 480);
    // 33 bytes are the 8-byte signature plus the whole first chunk: 4 length, 4 type, 13 data and
    // 4 checksum. Any shorter prefix must fail, even one that already holds both dimensions.
    for (std::size_t n = 0; n < 33; ++n)
        EXPECT_FALSE(png(Bytes(good.begin(), good.begin() + n))) << "prefix " << n;
    for (std::size_t i = 0; i < 33; ++i) {
        Bytes bad = good;
        // One flipped bit breaks the signature, the length (13 becomes 29 at byte 11), or the
        // match between the chunk and its checksum.
        bad[i] ^= 0x10;
        EXPECT_FALSE(png(bad)) << "byte " << i << " flipped";
    }
    // well-formed checksums around contents the format forbids
    EXPECT_FALSE(png(makePng(0, 480)));
    EXPECT_FALSE(png(makePng(640, 0)));
    EXPECT_FALSE(png(makePng(0x80000000u, 480)));
    // The checksum is computed over IDAT, so only the chunk type can cause the refusal.
    EXPECT_FALSE(png(makePng(640, 480, "IDAT")));
}

// ---------------------------------------------------------------- Ogg Vorbis

struct OggPage {
    std::uint8_t flags = 0;  // 2 = first page, 4 = last page
    // All bits set means that no packet ends on the page, so such a page has no position to offer.
    std::uint64_t granule = 0;
    // Identifies the logical stream; a page with another serial belongs to a different one.
    std::uint32_t serial = 7;
    Bytes packet;
    // Kept last so that the four-value initialisers below leave it at zero.
    std::uint8_t version = 0;
};

// Serialises one page that carries exactly one packet. The packet may have at most 65024 bytes
// (254 × 255 + 254), since the segment count has to fit in one byte.
Bytes pageBytes(const OggPage& p, std::uint32_t sequence) {
    Bytes b;
    text(b, "OggS");
    b.push_back(p.version);
    b.push_back(p.flags);
    le64(b, p.granule);
    le32(b, p.serial);
    le32(b, sequence);
    // Placeholder for the checksum at offset 22. It has to be zero while the checksum is computed
    // and is filled in afterwards.
    le32(b, 0);
    std::size_t left = p.packet.size();
    Bytes lacing;
    // A packet is listed as segments of 255 bytes and ends with a shorter one: 300 gives 255, 45.
    // An exact multiple needs a closing zero, so 255 gives 255, 0; without it the packet would
    // count as continued on the next page.
    while (left >= 255) {
        lacing.push_back(255);
        left -= 255;
    }
    lacing.push_back(static_cast<std::uint8_t>(left));
    b.push_back(static_cast<std::uint8_t>(lacing.size()));
    b.insert(b.end(), lacing.begin(), lacing.end());
    b.insert(b.end(), p.packet.begin(), p.packet.end());
    const std::uint32_t crc = oggCrc(b);
    for (int k = 0; k < 4; ++k) b[22 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
    return b;
}

// Builds the 30-byte identification packet. A replacement magic must also have six characters, or
// the sample rate behind it would move.
Bytes vorbisId(std::uint32_t rate, const std::string& magic = "vorbis") {
    Bytes b{1};
    text(b, magic);
    le32(b, 0);      // version
    b.push_back(2);  // channels
    le32(b, rate);
    for (int i = 0; i < 3; ++i) le32(b, 0);  // bitrates
    b.push_back(0xB8);
    b.push_back(1);  // framing
    return b;
}

// A complete five-page stream. Tests edit it by position: the front page holds the identification
// packet, and the back page carries the end mark and the granule that decides the duration.
std::vector<OggPage> vorbisPages(std::uint32_t rate, std::uint64_t lastGranule) {
    return {
        {0x02, 0, 7, vorbisId(rate)},
        {0x00, 0, 7, Bytes(90, 0x33)},                   // comment and setup headers
        {0x00, lastGranule / 2, 7, Bytes(300, 0x55)},    // more than one lacing segment
        {0x00, ~std::uint64_t{0}, 7, Bytes(255, 0x66)},  // no packet ends on this page
        {0x04, lastGranule, 7, Bytes(40, 0x77)},
    };
}

// Numbers the pages in file order, whatever their serial, and computes each checksum from the page
// as it stands now.
Bytes oggStream(const std::vector<OggPage>& pages) {
    Bytes b;
    std::uint32_t seq = 0;
    for (const auto& p : pages) {
        const Bytes page = pageBytes(p, seq++);
        b.insert(b.end(), page.begin(), page.end());
    }
    return b;
}

TEST(OggVorbisDuration, IsLastGranuleOverSampleRate) {
    struct Case {
        std::uint32_t rate;
        std::uint64_t granule;
        double seconds;
    };
    // The expected seconds are the last granule divided by the rate: 767340 / 44100 = 17.4. A last
    // granule of zero is a valid empty stream and not a failure.
    for (Case c : {Case{44100, 767340, 17.4}, Case{48000, 24000, 0.5}, Case{22050, 0, 0.0}}) {
        const auto d = ogg(oggStream(vorbisPages(c.rate, c.granule)));
        ASSERT_TRUE(d) << c.rate << " " << c.granule;
        EXPECT_NEAR(*d, c.seconds, 1e-9);
    }
    // a page of another logical stream in between is skipped, not counted
    auto pages = vorbisPages(44100, 88200);
    // If this granule were counted, the result would be far above the expected 88200 / 44100 = 2
    // seconds.
    pages.insert(pages.begin() + 3, OggPage{0x02, 999999999, 8, Bytes(20, 1)});
    EXPECT_NEAR(ogg(oggStream(pages)).value_or(-1), 2.0, 1e-9);
}

// This probe looks at the whole stream. A prefix that ends neatly between pages still fails
// because the end-of-stream page is absent, and a flipped bit in any page no longer agrees with
// that page's checksum.
TEST(OggVorbisDuration, RefusesEveryTruncationAndEveryFlippedByte) {
    const Bytes good = oggStream(vorbisPages(44100, 88200));
    ASSERT_TRUE(ogg(good));
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(ogg(Bytes(good.begin(), good.begin() + n))) << "prefix " << n;
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(ogg(bad)) << "byte " << i << " flipped";
    }
}

TEST(OggVorbisDuration, RefusesWellFormedPagesThatAreNotAWholeVorbisStream) {
    using Edit = std::function<void(std::vector<OggPage>&)>;
    // The edits run before serialising, so the checksums are correct and the refusal has to come
    // from the stream's structure. The negative granule is -6 when read as signed, which is
    // different from the -1 that marks a page without a position.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"no end-of-stream page", [](auto& p) { p.back().flags = 0; }},
        {"page after the end",
         [](auto& p) {
             p.push_back({0x00, 99, 7, Bytes(5, 1)});
         }},
        {"first page not marked first", [](auto& p) { p.front().flags = 0; }},
        {"sample rate zero", [](auto& p) { p.front().packet = vorbisId(0); }},
        {"Opus, not Vorbis", [](auto& p) { p.front().packet = vorbisId(48000, "opusxx"); }},
        {"identification header cut", [](auto& p) { p.front().packet.resize(20); }},
        {"no framing bit", [](auto& p) { p.front().packet.back() = 0; }},
        {"page version 1", [](auto& p) { p[2].version = 1; }},
        {"negative granule", [](auto& p) { p.back().granule = ~std::uint64_t{0} - 5; }},
        {"no granule anywhere",
         [](auto& p) {
             for (auto& page : p) page.granule = ~std::uint64_t{0};
         }},
    };
    for (const auto& [name, edit] : cases) {
        auto pages = vorbisPages(44100, 88200);
        edit(pages);
        EXPECT_FALSE(ogg(oggStream(pages))) << name;
    }
}

std::optional<double> oggEnds(const Bytes& head, const Bytes& tail) {
    return oggVorbisDurationFromEnds(head, tail);
}

// The second argument may be the whole file, the last page alone, or a tail that begins anywhere
// before that page. Offset 40 falls inside the 58-byte first page, so the probe has to find the
// next real page by itself.
TEST(OggVorbisDurationFromEnds, NeedsOnlyTheFirstAndTheLastPage) {
    const auto pages = vorbisPages(44100, 767340);
    const Bytes whole = oggStream(pages);
    const Bytes first = pageBytes(pages.front(), 0);
    const Bytes last = pageBytes(pages.back(), static_cast<std::uint32_t>(pages.size() - 1));
    EXPECT_NEAR(oggEnds(whole, whole).value_or(-1), 17.4, 1e-9);
    EXPECT_NEAR(oggEnds(first, last).value_or(-1), 17.4, 1e-9);
    // a tail starting inside a page, and a capture pattern inside the last page's body
    EXPECT_NEAR(oggEnds(first, Bytes(whole.begin() + 40, whole.end())).value_or(-1), 17.4, 1e-9);
    auto tricky = pages;
    // The body imitates the start of a page, so finding the capture pattern is not enough to
    // accept a position as the last page.
    tricky.back().packet = {'O', 'g', 'g', 'S', 0, 4, 1, 2, 3};
    tricky.back().packet.resize(60, 0);
    const Bytes trickyWhole = oggStream(tricky);
    EXPECT_NEAR(oggEnds(trickyWhole, trickyWhole).value_or(-1), 17.4, 1e-9);
    // the pages in between are not looked at
    Bytes damagedMiddle = whole;
    // Byte 30 of the second page lies in its body, behind the 28 header bytes. The whole-stream
    // probe refuses such damage; this one must not notice it.
    damagedMiddle[first.size() + 30] ^= 0x01;
    EXPECT_NEAR(oggEnds(damagedMiddle, damagedMiddle).value_or(-1), 17.4, 1e-9);
}

TEST(OggVorbisDurationFromEnds, RefusesCutOrDamagedEnds) {
    const auto pages = vorbisPages(44100, 88200);
    const Bytes good = oggStream(pages);
    const std::size_t firstSize = pageBytes(pages.front(), 0).size();
    // Pages vary in length, so the start of the last page is found by subtracting its size from
    // the total.
    const std::size_t lastStart =
        good.size() - pageBytes(pages.back(), static_cast<std::uint32_t>(pages.size() - 1)).size();
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + n);
        // A cut at a page boundary leaves a valid page at the end, but one without the
        // end-of-stream mark.
        EXPECT_FALSE(oggEnds(cut, cut)) << "prefix " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        if (i >= firstSize && i < lastStart) continue;  // between the ends: not read
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(oggEnds(bad, bad)) << "byte " << i << " flipped";
    }
    using Edit = std::function<void(std::vector<OggPage>&)>;
    // Here the granule must be on the last page itself: a missing one is refused even though an
    // earlier page has a position. The last page must also carry the serial of the first.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"no end-of-stream page", [](auto& p) { p.back().flags = 0; }},
        {"another stream's page last",
         [](auto& p) {
             p.push_back({0x04, 99, 8, Bytes(5, 1)});
         }},
        {"first page not marked first", [](auto& p) { p.front().flags = 0; }},
        {"sample rate zero", [](auto& p) { p.front().packet = vorbisId(0); }},
        {"last page without a granule", [](auto& p) { p.back().granule = ~std::uint64_t{0}; }},
        {"negative granule", [](auto& p) { p.back().granule = ~std::uint64_t{0} - 5; }},
    };
    for (const auto& [name, edit] : cases) {
        auto edited = pages;
        edit(edited);
        const Bytes b = oggStream(edited);
        EXPECT_FALSE(oggEnds(b, b)) << name;
    }
    Bytes trailing = good;
    // The last page has to end exactly where the tail ends, so even zero padding is refused.
    trailing.insert(trailing.end(), 10, 0);
    EXPECT_FALSE(oggEnds(trailing, trailing)) << "bytes after the last page";
}

// ---------------------------------------------------------------- MP4

void box(Bytes& out, const std::string& type, const Bytes& payload) {
    // The stored size includes the 8 bytes of the size and type fields.
    be32(out, static_cast<std::uint32_t>(8 + payload.size()));
    text(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
}

struct Mp4Layout {
    // Decides the field widths in mvhd: version 1 stores the times and the duration in 64 bits,
    // version 0 in 32.
    int version = 0;
    std::uint32_t timescale = 1000;
    std::uint64_t duration = 4000;
    bool ftypFirst = true;
    bool withMvhd = true;
    bool trakBeforeMvhd = false;
    std::size_t mvhdCut = 0;  // bytes removed from the end of the mvhd payload
    bool largeMdat = false;   // mdat with a 64-bit size
    bool mdatToEnd = false;   // mdat with size 0
};

// Gives 100 bytes for version 0 and 112 for version 1 before cutting. The fields up to the
// duration take 20 and 32 of them, and mvhdCut must not exceed the total.
Bytes mvhdPayload(const Mp4Layout& s) {
    Bytes p{static_cast<std::uint8_t>(s.version), 0, 0, 0};
    if (s.version == 1) {
        be64(p, 1);
        be64(p, 2);
        be32(p, s.timescale);
        be64(p, s.duration);
    } else {
        be32(p, 1);
        be32(p, 2);
        be32(p, s.timescale);
        be32(p, static_cast<std::uint32_t>(s.duration));
    }
    p.resize(p.size() + 80, 0);  // rate, volume, matrix, next track id
    p.resize(p.size() - s.mvhdCut);
    return p;
}

// Writes ftyp, moov and mdat in that order unless the layout says otherwise. moovEnd receives the
// offset at which mdat begins, 24 + 116 = 140 in the default layout.
Bytes makeMp4(const Mp4Layout& s, std::size_t* moovEnd = nullptr) {
    Bytes ftyp, moovBody, moov, out;
    text(ftyp, "isom");
    be32(ftyp, 0x200);
    text(ftyp, "isomavc1");
    if (s.trakBeforeMvhd) box(moovBody, "trak", Bytes(24, 0));
    if (s.withMvhd) box(moovBody, "mvhd", mvhdPayload(s));
    box(moov, "moov", moovBody);
    if (s.ftypFirst) box(out, "ftyp", ftyp);
    out.insert(out.end(), moov.begin(), moov.end());
    if (!s.ftypFirst) box(out, "ftyp", ftyp);
    if (moovEnd) *moovEnd = out.size();
    const Bytes media(100, 0xAB);
    if (s.largeMdat) {
        // A size of 1 says that the real size follows the type as 64 bits, so the header grows to
        // 16 bytes and the stored size counts them.
        be32(out, 1);
        text(out, "mdat");
        be64(out, 16 + media.size());
        out.insert(out.end(), media.begin(), media.end());
    } else if (s.mdatToEnd) {
        // A size of 0 lets the box run to the end of the file, so there is no length to check the
        // media against.
        be32(out, 0);
        text(out, "mdat");
        out.insert(out.end(), media.begin(), media.end());
    } else {
        box(out, "mdat", media);
    }
    return out;
}

TEST(Mp4Duration, ReadsMvhdInBothVersionsAndBoxSizeForms) {
    struct Case {
        const char* name;
        Mp4Layout layout;
        double seconds;
    };
    // Seconds are duration over timescale: 360000 / 90000 = 4. The third row needs a full 64-bit
    // read, because the low 32 bits of its duration are zero.
    const Case cases[] = {
        {"version 0", {}, 4.0},
        {"version 1", {.version = 1, .timescale = 90000, .duration = 360000}, 4.0},
        {"version 1, duration past 32 bits",
         {.version = 1, .timescale = 1000, .duration = 0x100000000ull},
         4294967.296},
        {"mvhd after another box", {.trakBeforeMvhd = true}, 4.0},
        {"64-bit mdat size", {.largeMdat = true}, 4.0},
        {"mdat runs to the end", {.mdatToEnd = true}, 4.0},
    };
    for (const auto& c : cases) {
        const auto d = mp4(makeMp4(c.layout));
        ASSERT_TRUE(d) << c.name;
        EXPECT_NEAR(*d, c.seconds, 1e-9) << c.name;
    }
}

TEST(Mp4Duration, RefusesTruncatedFilesUnlessCutExactlyAfterTheMovieBox) {
    std::size_t moovEnd = 0;
    const Bytes good = makeMp4({}, &moovEnd);
    // Cuts inside a box fail because its size reaches past the end. The cut at 24 leaves a whole
    // ftyp but no moov, so it fails too; only the one at 140 has everything needed.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto d = mp4(Bytes(good.begin(), good.begin() + n));
        // ending on a box boundary is a complete file that just lacks media
        if (n == moovEnd)
            EXPECT_NEAR(d.value_or(-1), 4.0, 1e-9);
        else
            EXPECT_FALSE(d) << "prefix " << n;
    }
}

TEST(Mp4Duration, RefusesBrokenBoxes) {
    using Edit = std::function<void(Bytes&)>;
    const Bytes good = makeMp4({});
    // offsets in the version-0 layout: ftyp 0..23, moov header 24, mvhd header 32
    ASSERT_EQ(std::string(good.begin() + 36, good.begin() + 40), "mvhd");
    // Each edit hits one header field. Setting byte 25 raises the moov size from 116 to over eight
    // million, and adding one at byte 35 makes mvhd 109 bytes where moov has room for 108.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"box size below its header", [](Bytes& b) { b[3] = 4; }},
        {"moov larger than the file", [](Bytes& b) { b[25] = 0x7F; }},
        {"mvhd larger than moov", [](Bytes& b) { b[35] += 1; }},
        {"mvhd version 2", [](Bytes& b) { b[40] = 2; }},
        {"64-bit size below 16",
         [](Bytes& b) {
             // Works from a copy because assign must not be given iterators into the vector it is
             // replacing.
             Bytes t = b;
             b.assign(t.begin(), t.begin() + 24);
             be32(b, 1);
             text(b, "free");
             be64(b, 8);
         }},
    };
    for (const auto& [name, edit] : edits) {
        Bytes bad = good;
        edit(bad);
        EXPECT_FALSE(mp4(bad)) << name;
    }
    struct Case {
        const char* name;
        Mp4Layout layout;
    };
    // A duration with all bits set means unknown, in the width of its version. The version 1 cut
    // leaves 112 - 90 = 22 bytes, enough for the version 0 fields but not for the 32 needed; the
    // version 0 cut leaves 14 of the 20 needed.
    const Case layouts[] = {
        {"timescale zero", {.timescale = 0}},
        {"unknown duration, version 0", {.duration = 0xFFFFFFFFu}},
        {"unknown duration, version 1", {.version = 1, .duration = ~std::uint64_t{0}}},
        {"no ftyp first", {.ftypFirst = false}},
        {"moov without mvhd", {.withMvhd = false}},
        {"mvhd too short for version 1", {.version = 1, .mvhdCut = 90}},
        {"mvhd too short for version 0", {.mvhdCut = 86}},
    };
    for (const auto& c : layouts) EXPECT_FALSE(mp4(makeMp4(c.layout))) << c.name;
}

// ---------------------------------------------------------------- across formats

TEST(MediaProbe, EachProbeRefusesTheOtherFormatsAndJunk) {
    const Bytes pngBytes = makePng(640, 480);
    const Bytes oggBytes = oggStream(vorbisPages(44100, 88200));
    const Bytes mp4Bytes = makeMp4({});
    const Bytes empty;
    Bytes junkText;
    text(junkText, "OggS is not enough, nor is ftyp or \x89PNG");
    // The const copy gives the pointers in the lists below one common type, which the braced loops
    // need in order to compile.
    const Bytes junk = junkText;
    for (const Bytes* b : {&oggBytes, &mp4Bytes, &empty, &junk}) EXPECT_FALSE(png(*b));
    for (const Bytes* b : {&pngBytes, &mp4Bytes, &empty, &junk}) EXPECT_FALSE(ogg(*b));
    for (const Bytes* b : {&pngBytes, &oggBytes, &empty, &junk}) EXPECT_FALSE(mp4(*b));
}

TEST(MediaProbe, FileProbesReadFromDiskAndRefuseMissingOrDirectoryPaths) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("flagtable_media_probe_" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const Bytes& b) {
        const auto path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return path;
    };
    const auto pngPath = write("a.png", makePng(160, 120));
    const auto oggPath = write("a.ogg", oggStream(vorbisPages(44100, 66150)));
    const auto mp4Path = write("a.mp4", makeMp4({.version = 1, .timescale = 30, .duration = 120}));
    const Bytes tiny = makePng(1, 1);
    // Twenty bytes end right after the width, so the height is missing.
    const auto shortPath = write("short.png", Bytes(tiny.begin(), tiny.begin() + 20));
    // Far larger than any file the whole-file probes take, and nothing but zeros
    // between its two ends (sparse on disk): only the ends can have been read.
    const auto pages = vorbisPages(44100, 66150);
    const Bytes firstPage = pageBytes(pages.front(), 0);
    // The number 9 does not follow on from the first page, and the duration must be found all the
    // same.
    const Bytes lastPage = pageBytes(pages.back(), 9);
    const auto hugePath = (dir / "huge.ogg").string();
    {
        std::ofstream out(hugePath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(firstPage.data()),
                  static_cast<std::streamsize>(firstPage.size()));
    }
    const std::uintmax_t hugeSize = std::uintmax_t{1} << 30;
    // Growing the file fills the gap with zeros and leaves exactly enough room for the last page
    // to end at 1 GiB. The stream above is closed first so that its bytes are on disk before the
    // resize.
    std::filesystem::resize_file(hugePath, hugeSize - lastPage.size());
    {
        // Append mode is required: opening for output alone would empty the file.
        std::ofstream out(hugePath, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(lastPage.data()),
                  static_cast<std::streamsize>(lastPage.size()));
    }
    ASSERT_EQ(std::filesystem::file_size(hugePath), hugeSize);
    EXPECT_NEAR(oggVorbisDurationSeconds(hugePath).value_or(-1), 1.5, 1e-9);

    ASSERT_TRUE(pngSize(pngPath));
    EXPECT_EQ(pngSize(pngPath)->width, 160u);
    EXPECT_EQ(pngSize(pngPath)->height, 120u);
    EXPECT_NEAR(oggVorbisDurationSeconds(oggPath).value_or(-1), 1.5, 1e-9);
    EXPECT_NEAR(mp4DurationSeconds(mp4Path).value_or(-1), 4.0, 1e-9);
    EXPECT_FALSE(pngSize(shortPath));

    const auto missing = (dir / "missing").string();
    // Missing paths and directories give an empty result like damaged content does, not an
    // exception.
    EXPECT_FALSE(pngSize(missing));
    EXPECT_FALSE(oggVorbisDurationSeconds(missing));
    EXPECT_FALSE(mp4DurationSeconds(missing));
    EXPECT_FALSE(pngSize(dir.string()));
    EXPECT_FALSE(oggVorbisDurationSeconds(dir.string()));
    EXPECT_FALSE(mp4DurationSeconds(dir.string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace flagtable
