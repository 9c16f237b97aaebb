#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace flagtable {

// One stream of a media file with its decoder.
struct StreamDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool flushing = false;

    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;
    ~StreamDecoder();

    // `threads` 0 lets the decoder choose.
    bool open(const std::filesystem::path& file, AVMediaType type, std::string& error,
              int threads = 0);
    // The next decoded frame into `frame`; false once the stream is done.
    bool next();
    // A timestamp of the stream in seconds from its start.
    double seconds(std::int64_t timestamp) const;
};

// A movie's whole sound track as interleaved 16-bit frames at the given rate
// and channel count; empty when it has none.
std::vector<std::int16_t> decodeSound(const std::filesystem::path& file, int rate, int channels);

}  // namespace flagtable
