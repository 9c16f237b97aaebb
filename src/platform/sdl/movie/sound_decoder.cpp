/*
 * Decodes one stream of a media file through FFmpeg, and on top of that a whole sound track into
 * memory. StreamDecoder holds a demuxer and a codec of its own: open() must succeed before next()
 * or seconds() is called, and next() then leaves each decoded frame in the shared `frame`,
 * overwriting the last. decodeSound() runs that loop to the end, passing each frame through a
 * resampler that appends to one growing vector.
 */
#include "platform/sdl/movie/sound_decoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace flagtable {
namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Whether the container's header gives every stream what its decoder needs.
bool described(const AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& p = *format.streams[i]->codecpar;
        // Streams other than video and sound need only a known codec. One undescribed stream, even
        // one that is not wanted, is enough to make open() probe the file.
        const bool known =
            p.codec_id != AV_CODEC_ID_NONE &&
            (p.codec_type == AVMEDIA_TYPE_VIDEO   ? p.width > 0 && p.height > 0
             : p.codec_type == AVMEDIA_TYPE_AUDIO ? p.sample_rate > 0 && p.ch_layout.nb_channels > 0
                                                  : true);
        if (!known) return false;
    }
    // Some containers reveal their streams only as packets are read; with none listed yet, probing
    // is needed.
    return format.nb_streams > 0;
}

}  // namespace

// These calls accept null pointers, so a decoder whose open() stopped halfway is cleaned up the
// same way.
StreamDecoder::~StreamDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

bool StreamDecoder::open(const std::filesystem::path& file, AVMediaType type, std::string& error,
                         int threads) {
    // Our own files: the decoders' notes on them are not the players' business.
    av_log_set_level(AV_LOG_ERROR);
    if (int r = avformat_open_input(&format, file.c_str(), nullptr, nullptr); r < 0) {
        error = averror(r);
        return false;
    }
    // Probing decodes a second or so of every stream with decoders of its own;
    // an MP4's header already says all a decoder needs.
    if (!described(*format)) {
        if (int r = avformat_find_stream_info(format, nullptr); r < 0) {
            error = averror(r);
            return false;
        }
    }
    const AVCodec* decoder = nullptr;
    // Gives the stream's index, or a negative error code, and picks the matching decoder along
    // with it.
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        error = "no stream of that kind";
        return false;
    }
    codec = avcodec_alloc_context3(decoder);
    // The codec's setup data and the thread count must be in place before avcodec_open2, which
    // reads them.
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = threads;
    if (int r = avcodec_open2(codec, decoder, nullptr); r < 0) {
        error = averror(r);
        return false;
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame;
}

// Asks the decoder for a frame first, since one packet can yield several. EAGAIN means it wants
// input: packets are read until one of this stream is sent, then it is asked again.
bool StreamDecoder::next() {
    for (;;) {
        const int r = avcodec_receive_frame(codec, frame);
        if (r == 0) return true;
        if (r != AVERROR(EAGAIN) || flushing) return false;
        for (;;) {
            if (av_read_frame(format, packet) < 0) {
                // An empty packet drains the frames the decoder still holds.
                avcodec_send_packet(codec, nullptr);
                // From now on the decoder only gives out what it holds, and the next result that
                // is not a frame ends the stream.
                flushing = true;
                break;
            }
            const bool ours = packet->stream_index == stream;
            if (ours) avcodec_send_packet(codec, packet);
            // The packet's data must be let go before the next read reuses the packet, whichever
            // stream it came from.
            av_packet_unref(packet);
            if (ours) break;
        }
    }
}

double StreamDecoder::seconds(std::int64_t timestamp) const {
    const AVStream* s = format->streams[stream];
    // Streams need not start at 0: with a start of 9000 and a time base of 1/90000, timestamp
    // 99000 is 1 second.
    const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return static_cast<double>(timestamp - start) * av_q2d(s->time_base);
}

std::vector<std::int16_t> decodeSound(const std::filesystem::path& file, int rate, int channels) {
    std::vector<std::int16_t> samples;
    StreamDecoder in;
    std::string error;
    if (!in.open(file, AVMEDIA_TYPE_AUDIO, error)) return samples;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, rate, &in.codec->ch_layout,
                            in.codec->sample_fmt, in.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        // swr_init can fail after the allocation worked, so the context is freed here too; null is
        // accepted.
        swr_free(&swr);
        return samples;
    }
    const auto convert = [&](const std::uint8_t** data, int count) {
        // An upper bound that counts samples the resampler still holds. The vector grows to it and
        // is cut back to what arrived: in stereo, 1000 values with room for 1040 and 1024 written
        // go to 3080, then 3048. A failed conversion cuts back to the old size.
        const int room = swr_get_out_samples(swr, count);
        if (room <= 0) return;
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(room) * channels);
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        const int got = swr_convert(swr, &out, room, data, count);
        samples.resize(at + static_cast<std::size_t>(std::max(got, 0)) * channels);
    };
    while (in.next()) {
        // Planar sound with more than eight channels has plane pointers that fit only in
        // extended_data, not in data.
        convert(const_cast<const std::uint8_t**>(in.frame->extended_data), in.frame->nb_samples);
    }
    // Null input flushes the tail that a change of rate keeps back; without it the end of the
    // track would be missing.
    convert(nullptr, 0);
    swr_free(&swr);
    return samples;
}

}  // namespace flagtable
