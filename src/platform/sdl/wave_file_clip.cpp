/*
 * Reads 16-bit PCM WAV files a block at a time, and writes clips out as such files. open() has
 * readLayout() walk the chunks once and keeps what it found: channels, rate, frame count and where
 * the samples start. After that readBlock() only seeks and reads, turning a frame number into a
 * byte offset. writeWaveFile() goes the other way, putting a 44-byte header before the samples in
 * a ".part" file that it then renames.
 */
#include "platform/sdl/wave_file_clip.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace flagtable {
namespace {

// The samples are read into memory as the file lays them out.
static_assert(std::endian::native == std::endian::little);

// 1.5 s at 44.1 kHz, a read for every four of the music device's blocks:
// the audio thread spends a tenth less than with a read for each.
constexpr std::size_t kBlockFrames = 65536;

constexpr std::uint16_t kPcmFormat = 1;

// Each byte is widened before its shift, as p[3] << 24 could overflow a signed int. The bytes 44
// AC 00 00 (hex) give 0xAC44, a rate of 44100.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A short read counts as a failure, so no caller parses a half-filled buffer.
bool readExactly(std::FILE* file, void* into, std::size_t bytes) {
    return std::fread(into, 1, bytes, file) == bytes;
}

// Where the next read starts; false when the file cannot be read there.
bool seekTo(std::FILE* file, std::int64_t at) {
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0;
}

struct WaveLayout {
    int channels = 0;
    int rate = 0;
    // In bytes from the start of the file, past the data chunk's own 8-byte header.
    std::int64_t dataOffset = 0;
    std::size_t frames = 0;
};

// Walks the RIFF chunks to the data chunk, the format chunk before it.
bool readLayout(std::FILE* file, WaveLayout& layout, std::string& error) {
    // A failed seek gives -1, which the size check below turns away along with files too short for
    // the RIFF header.
    const std::int64_t size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::uint8_t head[12];
    if (size < 12 || !seekTo(file, 0) || !readExactly(file, head, sizeof head) ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "is not a WAV file";
        return false;
    }
    bool format = false;
    // `at` is the start of a chunk's 8-byte header, which must lie wholly inside the file. Leaving
    // the loop by its condition or by a break ends in the error at the bottom.
    for (std::int64_t at = 12; at + 8 <= size;) {
        std::uint8_t chunk[8];
        if (!seekTo(file, at) || !readExactly(file, chunk, sizeof chunk)) break;
        const std::uint32_t bytes = le32(chunk + 4);
        const std::int64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Only the first 16 bytes are needed; a longer format chunk passes too, since the step
            // to the next chunk goes by the declared size.
            std::uint8_t fmt[16];
            if (bytes < sizeof fmt || !readExactly(file, fmt, sizeof fmt)) break;
            layout.channels = le16(fmt + 2);
            layout.rate = static_cast<int>(le32(fmt + 4));
            if (le16(fmt) != kPcmFormat || le16(fmt + 14) != 16 || layout.channels < 1 ||
                layout.channels > SampleCursor::kMaxChannels || layout.rate < 1 ||
                le16(fmt + 12) != 2 * layout.channels) {
                error = "is not 16-bit PCM of 1 to " + std::to_string(SampleCursor::kMaxChannels) +
                        " channels";
                return false;
            }
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without the channel count the bytes could not be divided into frames.
            if (!format) break;
            // The loop's condition keeps `body` within the file, so the difference is never
            // negative.
            if (bytes > size - body) {
                error = "is cut short: its samples need " + std::to_string(bytes) + " bytes, " +
                        std::to_string(size - body) + " are there";
                return false;
            }
            layout.dataOffset = body;
            // Rounds down, dropping a partial last frame: 10 bytes of stereo make 2 frames.
            layout.frames = bytes / (2 * static_cast<std::size_t>(layout.channels));
            return true;
        }
        // RIFF pads a chunk of odd size with one byte that its size leaves out: a 5-byte chunk at
        // 12 puts the next at 12 + 8 + 5 + 1 = 26.
        at = body + bytes + (bytes & 1);
    }
    error = "holds no format and samples";
    return false;
}

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

bool writeWaveFile(const std::filesystem::path& file, const PcmClip& clip, std::string& error) {
    const std::size_t dataBytes = clip.samples.size() * sizeof(std::int16_t);
    // The RIFF size field counts all that follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data header, then the samples. That sum must fit in 32 bits.
    if (dataBytes > 0xffffffffu - 36) {
        error = "too long for a WAV file";
        return false;
    }
    const auto channels = static_cast<std::uint32_t>(clip.channelCount);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    std::string head = "RIFF";
    put32(head, static_cast<std::uint32_t>(36 + dataBytes));
    head += "WAVEfmt ";
    put32(head, 16);
    put16(head, kPcmFormat);
    put16(head, channels);
    put32(head, rate);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100.
    put32(head, rate * channels * 2);
    put16(head, channels * 2);
    put16(head, 16);
    head += "data";
    put32(head, static_cast<std::uint32_t>(dataBytes));
    auto part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        out.write(reinterpret_cast<const char*>(clip.samples.data()),
                  static_cast<std::streamsize>(dataBytes));
        // One check covers the opening, both writes and the flush, since a stream that has failed
        // stays failed. The block's end closes the file before the rename.
        if (!out.flush()) {
            error = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) error = "cannot name it " + file.string() + ": " + ec.message();
    return !ec;
}

std::unique_ptr<WaveFileClip> WaveFileClip::open(const std::filesystem::path& file,
                                                 std::string& error) {
    // Plain stdio: SDL would keep an error message for the loader's thread
    // that no one frees.
    std::FILE* opened = std::fopen(file.c_str(), "rb");
    if (!opened) {
        error = "cannot be opened";
        return nullptr;
    }
    std::unique_ptr<WaveFileClip> clip(new WaveFileClip);
    // The clip owns the file from here, so its destructor closes it when the layout is refused.
    clip->file_ = opened;
    clip->name_ = file.filename().string();
    WaveLayout layout;
    if (!readLayout(opened, layout, error)) return nullptr;
    clip->channels_ = layout.channels;
    clip->rate_ = layout.rate;
    clip->frames_ = layout.frames;
    clip->dataOffset_ = layout.dataOffset;
    // Comes last, when the layout fields that readBlock() and the getters use are set.
    clip->begin(kBlockFrames);
    return clip;
}

WaveFileClip::~WaveFileClip() {
    if (file_) std::fclose(file_);
}

// Returns whole frames read, fewer at the end of the file and 0 when the seek fails. In stereo,
// frame 65536 lies 262144 bytes past dataOffset_.
std::size_t WaveFileClip::readBlock(std::size_t first, std::int16_t* out, std::size_t frames) {
    const auto frameBytes = 2 * static_cast<std::size_t>(channels_);
    const auto at = dataOffset_ + static_cast<std::int64_t>(first * frameBytes);
    return seekTo(file_, at) ? std::fread(out, frameBytes, frames, file_) : 0;
}

}  // namespace flagtable
