/*
 * Decodes Vorbis sound to interleaved 16-bit samples, either whole into a `PcmClip` or block by
 * block while it plays. All paths decode to floats and pass them through `toSamples16`, so a sound
 * gets the same rounding whichever way it is read. Only `decodeClip` converts to a wanted rate and
 * channel count; the `StreamedClip` paths keep the file's own.
 */
#include "platform/sdl/streamed_clip.h"

#include <SDL.h>

#include <algorithm>

namespace flagtable {
namespace {

// In frames, not samples: for stereo a block takes 8192 floats.
constexpr std::size_t kBlockFrames = 4096;

// Another rate or channel count: SDL's converter, from the 16-bit samples.
bool convert(std::vector<std::int16_t>& samples, int fromChannels, int fromRate, int channels,
             int rate, std::string& error) {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(fromChannels), fromRate, AUDIO_S16SYS,
                           static_cast<Uint8>(channels), rate);
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    // The flush pushes out what the converter holds back for resampling; without it the end of the
    // sound would be missing.
    const bool put =
        SDL_AudioStreamPut(stream, samples.data(),
                           static_cast<int>(samples.size() * sizeof(std::int16_t))) == 0 &&
        SDL_AudioStreamFlush(stream) == 0;
    // The input is already in the stream, so its vector is reused for the output. SDL counts in
    // bytes here, hence the division.
    samples.assign(
        static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(std::int16_t), 0);
    const int got =
        put ? SDL_AudioStreamGet(stream, samples.data(),
                                 static_cast<int>(samples.size() * sizeof(std::int16_t)))
            : -1;
    SDL_FreeAudioStream(stream);
    if (got < 0) {
        error = SDL_GetError();
        return false;
    }
    samples.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
    return true;
}

}  // namespace

// Goes through the array version so that both round and clip alike.
std::int16_t toSample16(float value) {
    std::int16_t sample = 0;
    toSamples16(std::span(&value, 1), &sample);
    return sample;
}

// What lrintf and a clamp give, in a loop the compiler vectorises rather than
// a library call a sample. Adding and taking away 1.5 * 2^23 rounds half to
// even, as lrintf does, within the clamped range; NaN fails both comparisons
// and clamps low, as lrintf's out-of-range result did.
void toSamples16(std::span<const float> in, std::int16_t* out) {
    // Between 2^23 and 2^24 neighbouring floats lie exactly 1 apart, and adding any clamped value
    // to this stays in that range, so the sum drops the fraction: 2.5 gives 2, 3.5 gives 4.
    // Compiler options that let float terms cancel (-ffast-math) would undo it.
    constexpr float kRound = 12582912.0f;
    for (std::size_t i = 0; i < in.size(); ++i) {
        float scaled = in[i] * 32768.0f;
        scaled = scaled > -32768.0f ? scaled : -32768.0f;
        scaled = scaled < 32767.0f ? scaled : 32767.0f;
        out[i] = static_cast<std::int16_t>((scaled + kRound) - kRound);
    }
}

std::shared_ptr<PcmClip> decodeClip(const std::vector<std::uint8_t>& file, int rate, int channels,
                                    std::string& error) {
    DecodedPcm<float> pcm = decodeVorbisFloat(file);
    if (pcm.outcome == DecodeOutcome::Failed) {
        error = pcm.message;
        return nullptr;
    }
    auto clip = std::make_shared<PcmClip>();
    clip->samples.resize(pcm.samples.size());
    toSamples16(pcm.samples, clip->samples.data());
    if ((pcm.channels != channels || pcm.sampleRate != rate) &&
        !convert(clip->samples, pcm.channels, pcm.sampleRate, channels, rate, error))
        return nullptr;
    clip->channelCount = channels;
    clip->sampleRate = rate;
    // Counted after the conversion, which changes the number of samples; `channels` must not be 0.
    clip->frameCount = clip->samples.size() / static_cast<std::size_t>(channels);
    return clip;
}

std::unique_ptr<StreamedClip> StreamedClip::open(std::vector<std::uint8_t> file,
                                                 std::string& error) {
    auto stream = VorbisStream::open(std::move(file), error);
    if (!stream) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<StreamedClip>(new StreamedClip(std::move(*stream)));
}

std::shared_ptr<PcmClip> StreamedClip::decodeWhole(std::vector<std::uint8_t> file,
                                                   std::string& error) {
    auto stream = VorbisStream::open(std::move(file), error);
    if (!stream) return nullptr;
    auto clip = std::make_shared<PcmClip>();
    clip->channelCount = stream->channels();
    clip->sampleRate = stream->sampleRate();
    const auto ch = static_cast<std::size_t>(stream->channels());
    // Reserved up front so that the vector need not grow by reallocating, which would hold two
    // copies for a moment.
    clip->samples.reserve(stream->lengthFrames() * ch);
    std::vector<float> decoded(kBlockFrames * ch);
    while (const std::size_t frames = stream->read(decoded)) {
        const std::size_t held = clip->samples.size();
        clip->samples.resize(held + frames * ch);
        toSamples16(std::span(decoded).first(frames * ch), clip->samples.data() + held);
    }
    // Taken from what was really decoded, which may differ from the length the stream stated.
    clip->frameCount = clip->samples.size() / ch;
    return clip;
}

// Reads from `stream_`, as the parameter has been moved from. `begin` comes last, once the length
// and the buffer that `frames` and `readBlock` use are set.
StreamedClip::StreamedClip(VorbisStream stream) : stream_(std::move(stream)) {
    frames_ = static_cast<std::size_t>(stream_.lengthFrames());
    decoded_.resize(kBlockFrames * static_cast<std::size_t>(stream_.channels()));
    begin(kBlockFrames);
}

// `frames` may be at most `kBlockFrames`, the size of `decoded_`, and `out` needs room for
// `frames` times the channel count. The result is the number of frames written, which can be fewer
// than asked, and 0 when the seek fails.
std::size_t StreamedClip::readBlock(std::size_t first, std::int16_t* out, std::size_t frames) {
    // Playing on reads the next block where the stream stands; anything else seeks.
    if (stream_.position() != first && !stream_.seek(first)) return 0;
    const auto ch = static_cast<std::size_t>(channels());
    const std::size_t read = stream_.read(std::span(decoded_).first(frames * ch));
    toSamples16(std::span(decoded_).first(read * ch), out);
    return read;
}

}  // namespace flagtable
