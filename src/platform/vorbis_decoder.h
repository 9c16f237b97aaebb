#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace flagtable {

// Ogg Vorbis from memory to interleaved PCM, the form Web Audio takes, so
// that every browser plays the same samples and the same clip lengths
// instead of its own decoder's. A file's header may claim at most
// kMaxVorbisChannels channels, a rate within kMinVorbisRate..kMaxVorbisRate
// and kMaxVorbisSeconds of sound; files above kMaxVorbisFileBytes and
// streams needing more than kMaxVorbisDecoderBytes of decoder memory are
// refused, so a damaged or hostile file cannot make the decoder allocate
// much.

inline constexpr int kMaxVorbisChannels = 8;
inline constexpr int kMinVorbisRate = 8000;
inline constexpr int kMaxVorbisRate = 192000;
inline constexpr int kMaxVorbisSeconds = 600;
inline constexpr std::size_t kMaxVorbisFileBytes = 64u << 20;
inline constexpr std::size_t kMaxVorbisDecoderBytes = 4u << 20;

enum class DecodeOutcome {
    Whole,     // every frame up to the end-of-stream page
    CutShort,  // the frames before the file ends early or turns unreadable
    Failed,    // nothing: empty, not Ogg Vorbis, or over a cap
};

template <typename Sample>
struct DecodedPcm {
    DecodeOutcome outcome = DecodeOutcome::Failed;
    std::string message;  // why it is not Whole; empty when it is
    int channels = 0;
    int sampleRate = 0;
    std::vector<Sample> samples;  // interleaved, channels per frame

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Floats are nominally within [-1, 1]; 16-bit samples are clamped to their range.
DecodedPcm<float> decodeVorbisFloat(std::span<const std::uint8_t> file);
DecodedPcm<std::int16_t> decodeVorbisInt16(std::span<const std::uint8_t> file);

// Decodes a file piece by piece, for music that is decoded while it plays.
class VorbisStream {
  public:
    // Owns the bytes it reads from. Nothing, with the reason in error, when
    // the headers are unreadable or over a cap.
    static std::optional<VorbisStream> open(std::vector<std::uint8_t> file, std::string& error);

    VorbisStream(VorbisStream&&) noexcept;
    VorbisStream& operator=(VorbisStream&&) noexcept;
    ~VorbisStream();

    int channels() const;
    int sampleRate() const;
    // The granule position of the last whole page, read without decoding:
    // the clip's length, or for a file cut short what is left of it.
    std::uint64_t lengthFrames() const;
    // The frame the next read starts at.
    std::uint64_t position() const;
    // The file has no end-of-stream page, known from the moment it is opened.
    bool cutShort() const;
    // Empty until the file is found cut short, decoding stops before
    // lengthFrames(), or a seek fails.
    const std::string& problem() const;

    // Writes up to out.size() / channels() whole frames and returns how many;
    // 0 at the end, or when the rest of the file is unreadable (see problem()).
    std::size_t read(std::span<float> out);
    std::size_t read(std::span<std::int16_t> out);
    // The next read starts at that frame; lengthFrames() is the end. False,
    // with problem() set and the stream back at its start, when the frame is
    // past the end or the file is too damaged to find it.
    bool seek(std::uint64_t frame);

  private:
    struct Impl;
    explicit VorbisStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace flagtable
