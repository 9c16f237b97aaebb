#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/sample_cursor.h"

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

    bool open(const std::filesystem::path& file, AVMediaType type, std::string& error);
    // The next decoded frame into `frame`; false once the stream is done.
    bool next();
    // A timestamp of the stream in seconds from its start.
    double seconds(std::int64_t timestamp) const;
};

// A file's whole sound track (an OGG clip, a movie's audio) as 16-bit frames at
// the given rate and channel count; null when it has none.
std::shared_ptr<PcmClip> decodeSound(const std::filesystem::path& file, int rate, int channels);

}  // namespace flagtable
