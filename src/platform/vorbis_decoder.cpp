#include "platform/vorbis_decoder.h"

#include <algorithm>
#include <climits>
#include <type_traits>

// Memory only, pulled by us: no FILE* and no push API in the build.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_MAX_CHANNELS 8
// GCC cannot follow stb's buffers through its decode paths and warns when the
// header is not reached through a system include path; the warning is not ours to fix.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace flagtable {
namespace {

using ByteView = std::span<const std::uint8_t>;

// The decoder's whole memory, its temporary buffers included, comes from one
// arena that starts small and doubles up to the cap, so setup tables a
// header claims cannot grow past it and nothing goes on the stack (alloca),
// which is small in WebAssembly.
constexpr std::size_t kFirstArenaBytes = 256u << 10;

// A header's length is trusted for reserving memory only when the file is
// big enough to hold it (the shipped clips carry about 6 samples a byte);
// otherwise the buffer grows with what really decodes.
constexpr std::uint64_t kPlausibleSamplesPerByte = 64;

// Frames decoded per step of a whole decode whose length is not trusted.
constexpr std::size_t kChunkFrames = 1u << 16;

std::string stbErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "the stream needs more than " + std::to_string(kMaxVorbisDecoderBytes >> 20) +
                   " MiB of decoder memory";
        case VORBIS_feature_not_supported:
            return "the stream uses floor type 0, which is not supported";
        case VORBIS_too_many_channels:
            return "the stream has more than " + std::to_string(kMaxVorbisChannels) + " channels";
        case VORBIS_unexpected_eof:
            return "the file ends inside its Vorbis headers";
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream:
            return "the Vorbis headers are damaged";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_stream_structure_version:
            return "not an Ogg file";
        case VORBIS_invalid_first_page:
        case VORBIS_bad_packet_type:
        case VORBIS_continued_packet_flag_invalid:
        case VORBIS_incorrect_stream_serial_number:
            return "not an Ogg Vorbis stream";
        case VORBIS_ogg_skeleton_not_supported:
            return "the Ogg file carries a skeleton stream, which is not supported";
        case VORBIS_cant_find_last_page:
            return "no page says how long the stream is";
        default:
            return "stb_vorbis error " + std::to_string(code);
    }
}

std::uint32_t le32(ByteView b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Ogg's CRC-32 (polynomial 0x04C11DB7, not reflected), the checksum field counting as zero.
std::uint32_t oggPageCrc(ByteView page) {
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        c ^= std::uint32_t{(i >= 22 && i < 26) ? std::uint8_t{0} : page[i]} << 24;
        for (int k = 0; k < 8; ++k) c = (c << 1) ^ ((c & 0x80000000u) ? 0x04C11DB7u : 0);
    }
    return c;
}

// Whether a whole end-of-stream page lies in the last 64 KiB and a bit
// (the largest page there can be), which a file cut anywhere before its end
// lacks. Trailing bytes after that page are allowed.
bool hasEndOfStreamPage(ByteView b) {
    constexpr std::size_t kMaxPageBytes = 27 + 255 + 255 * 255;
    const std::size_t from = b.size() > kMaxPageBytes ? b.size() - kMaxPageBytes : 0;
    for (std::size_t pos = from; pos + 27 <= b.size(); ++pos) {
        if (b[pos] != 'O' || b[pos + 1] != 'g' || b[pos + 2] != 'g' || b[pos + 3] != 'S' ||
            b[pos + 4] != 0 || (b[pos + 5] & 0x04) == 0)
            continue;
        const std::size_t segments = b[pos + 26];
        if (b.size() - pos - 27 < segments) continue;
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += b[pos + 27 + i];
        if (size <= b.size() - pos && oggPageCrc(b.subspan(pos, size)) == le32(b, pos + 22))
            return true;
    }
    return false;
}

// The second packet of the file's first stream, as far as the file holds it.
std::vector<std::uint8_t> commentPacket(ByteView b) {
    std::vector<std::uint8_t> packet;
    int index = 0;
    for (std::size_t pos = 0; pos + 27 <= b.size();) {
        if (b[pos] != 'O' || b[pos + 1] != 'g' || b[pos + 2] != 'g' || b[pos + 3] != 'S') break;
        const std::size_t segments = b[pos + 26];
        std::size_t body = pos + 27 + segments;
        if (body > b.size()) break;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t lace = b[pos + 27 + i];
            const std::size_t take = std::min(lace, b.size() - std::min(body, b.size()));
            if (index == 1) packet.insert(packet.end(), b.begin() + body, b.begin() + body + take);
            body += lace;
            if (lace < 255 && ++index > 1) return packet;
        }
        pos = body;
    }
    return packet;
}

// stb_vorbis trusts the comment header's lengths: a count it cannot allocate
// makes its cleanup walk a null list, and a length near 4 GiB overflows its
// allocator. So every length must fit in what is left of the packet.
bool commentLengthsFit(ByteView b) {
    const std::vector<std::uint8_t> p = commentPacket(b);
    if (p.size() < 7 || p[0] != 3) return true;  // not a comment header; stb says what it is
    std::size_t at = 7;
    const auto fits = [&](std::uint64_t bytes) {
        return at + 4 <= p.size() && bytes <= p.size() - at - 4;
    };
    if (!fits(0) || !fits(le32(p, at))) return false;
    at += 4 + le32(p, at);
    if (!fits(0) || !fits(std::uint64_t{le32(p, at)} * 4)) return false;
    const std::uint32_t count = le32(p, at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!fits(0) || !fits(le32(p, at))) return false;
        at += 4 + le32(p, at);
    }
    return true;
}

static_assert(STB_VORBIS_MAX_CHANNELS == kMaxVorbisChannels);

// One open stb_vorbis over bytes someone else keeps.
class Decoder {
  public:
    std::vector<char> arena;
    stb_vorbis* vorbis = nullptr;
    int channels = 0;
    int rate = 0;
    std::uint64_t length = 0;
    std::uint64_t position = 0;
    bool cutShort = false;
    std::string problem;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (vorbis) stb_vorbis_close(vorbis);
    }

    bool open(ByteView file, std::string& error);
    template <typename Sample>
    std::size_t read(std::span<Sample> out);
    bool seek(std::uint64_t frame);
};

bool Decoder::open(ByteView file, std::string& error) {
    if (file.empty()) {
        error = "the file is empty";
        return false;
    }
    if (file.size() > kMaxVorbisFileBytes) {
        error = "the file has " + std::to_string(file.size()) + " bytes, more than " +
                std::to_string(kMaxVorbisFileBytes);
        return false;
    }
    if (!commentLengthsFit(file)) {
        error = "the comment header claims more than it holds";
        return false;
    }
    for (std::size_t size = kFirstArenaBytes;; size *= 2) {
        arena.assign(size, 0);
        const stb_vorbis_alloc alloc{arena.data(), static_cast<int>(size)};
        int code = VORBIS__no_error;
        vorbis = stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &code, &alloc);
        if (vorbis) break;
        if (code != VORBIS_outofmem || size >= kMaxVorbisDecoderBytes) {
            error = stbErrorText(code);
            return false;
        }
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    channels = info.channels;
    if (channels < 1) {
        error = "the stream has no channels";
        return false;
    }
    if (info.sample_rate < unsigned{kMinVorbisRate} ||
        info.sample_rate > unsigned{kMaxVorbisRate}) {
        error = "the sample rate " + std::to_string(info.sample_rate) + " Hz is outside " +
                std::to_string(kMinVorbisRate) + ".." + std::to_string(kMaxVorbisRate);
        return false;
    }
    rate = static_cast<int>(info.sample_rate);
    length = stb_vorbis_stream_length_in_samples(vorbis);
    cutShort = !hasEndOfStreamPage(file);
    if (length == 0 && stb_vorbis_get_error(vorbis) == VORBIS_cant_find_last_page) {
        error = cutShort ? "the file is cut short before its first whole audio page"
                         : stbErrorText(VORBIS_cant_find_last_page);
        return false;
    }
    const std::uint64_t maxFrames = std::uint64_t{kMaxVorbisSeconds} * info.sample_rate;
    if (length > maxFrames) {
        error = "the stream claims " + std::to_string(length) + " frames, more than " +
                std::to_string(kMaxVorbisSeconds) + " s";
        return false;
    }
    if (cutShort)
        problem = "the file is cut short: its end-of-stream page is missing, " +
                  std::to_string(length) + " frames are left";
    return true;
}

template <typename Sample>
std::size_t Decoder::read(std::span<Sample> out) {
    const auto ch = static_cast<std::size_t>(channels);
    // stb counts samples in an int; never read past the length the last page gives
    const std::size_t wanted = std::min<std::uint64_t>(
        {out.size() / ch, length - position, static_cast<std::uint64_t>(INT_MAX) / ch});
    if (wanted == 0) return 0;
    const int count = static_cast<int>(wanted * ch);
    int got = 0;
    if constexpr (std::is_same_v<Sample, float>) {
        got = stb_vorbis_get_samples_float_interleaved(vorbis, channels, out.data(), count);
    } else {
        static_assert(std::is_same_v<Sample, std::int16_t>);
        got = stb_vorbis_get_samples_short_interleaved(vorbis, channels, out.data(), count);
    }
    position += static_cast<std::uint64_t>(got);
    if (static_cast<std::size_t>(got) < wanted && problem.empty())
        problem = "decoding stopped at frame " + std::to_string(position) + " of " +
                  std::to_string(length) + ": the file is damaged there";
    return static_cast<std::size_t>(got);
}

bool Decoder::seek(std::uint64_t frame) {
    // stb has no frame to land on at the very end; reads there give nothing anyway
    if (frame == length) {
        position = length;
        return true;
    }
    if (frame < length && stb_vorbis_seek(vorbis, static_cast<unsigned>(frame))) {
        position = frame;
        return true;
    }
    problem =
        frame > length
            ? "frame " + std::to_string(frame) + " is past the end, " + std::to_string(length)
            : "frame " + std::to_string(frame) + " cannot be found: the file is damaged before it";
    // a failed seek leaves stb anywhere; the start is the one place known good
    stb_vorbis_seek_start(vorbis);
    position = 0;
    return false;
}

template <typename Sample>
DecodedPcm<Sample> decodeWhole(ByteView file) {
    DecodedPcm<Sample> pcm;
    Decoder impl;
    if (!impl.open(file, pcm.message)) return pcm;
    pcm.channels = impl.channels;
    pcm.sampleRate = impl.rate;
    const auto ch = static_cast<std::size_t>(impl.channels);
    const bool trusted = impl.length * ch <= kPlausibleSamplesPerByte * file.size();
    if (trusted) pcm.samples.reserve(static_cast<std::size_t>(impl.length) * ch);
    for (;;) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(
            trusted ? impl.length : kChunkFrames, impl.length - impl.position));
        const std::size_t at = pcm.samples.size();
        pcm.samples.resize(at + step * ch);
        const std::size_t got = step ? impl.read(std::span<Sample>(pcm.samples).subspan(at)) : 0;
        pcm.samples.resize(at + got * ch);
        if (got < step || step == 0) break;
    }
    if (impl.problem.empty()) {
        pcm.outcome = DecodeOutcome::Whole;
    } else {
        pcm.outcome = pcm.samples.empty() ? DecodeOutcome::Failed : DecodeOutcome::CutShort;
        pcm.message = impl.problem;
    }
    return pcm;
}

}  // namespace

struct VorbisStream::Impl {
    std::vector<std::uint8_t> file;
    Decoder decoder;
};

DecodedPcm<float> decodeVorbisFloat(std::span<const std::uint8_t> file) {
    return decodeWhole<float>(file);
}

DecodedPcm<std::int16_t> decodeVorbisInt16(std::span<const std::uint8_t> file) {
    return decodeWhole<std::int16_t>(file);
}

std::optional<VorbisStream> VorbisStream::open(std::vector<std::uint8_t> file, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->file = std::move(file);
    if (!impl->decoder.open(impl->file, error)) return std::nullopt;
    return VorbisStream(std::move(impl));
}

VorbisStream::VorbisStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VorbisStream::VorbisStream(VorbisStream&&) noexcept = default;
VorbisStream& VorbisStream::operator=(VorbisStream&&) noexcept = default;
VorbisStream::~VorbisStream() = default;

int VorbisStream::channels() const {
    return impl_->decoder.channels;
}
int VorbisStream::sampleRate() const {
    return impl_->decoder.rate;
}
std::uint64_t VorbisStream::lengthFrames() const {
    return impl_->decoder.length;
}
std::uint64_t VorbisStream::position() const {
    return impl_->decoder.position;
}
bool VorbisStream::cutShort() const {
    return impl_->decoder.cutShort;
}
const std::string& VorbisStream::problem() const {
    return impl_->decoder.problem;
}
std::size_t VorbisStream::read(std::span<float> out) {
    return impl_->decoder.read(out);
}
std::size_t VorbisStream::read(std::span<std::int16_t> out) {
    return impl_->decoder.read(out);
}
bool VorbisStream::seek(std::uint64_t frame) {
    return impl_->decoder.seek(frame);
}

}  // namespace flagtable
