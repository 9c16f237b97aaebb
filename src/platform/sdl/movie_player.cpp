#include "platform/sdl/movie_player.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/mixer_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace flagtable {
namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One stream of a file with its decoder.
struct StreamDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool flushing = false;

    ~StreamDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool open(const std::filesystem::path& file, AVMediaType type, std::string& error) {
        if (int r = avformat_open_input(&format, file.c_str(), nullptr, nullptr); r < 0) {
            error = averror(r);
            return false;
        }
        if (int r = avformat_find_stream_info(format, nullptr); r < 0) {
            error = averror(r);
            return false;
        }
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) {
            error = "no stream of that kind";
            return false;
        }
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        if (int r = avcodec_open2(codec, decoder, nullptr); r < 0) {
            error = averror(r);
            return false;
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }

    // The next decoded frame into `frame`; false once the stream is done.
    bool next() {
        for (;;) {
            const int r = avcodec_receive_frame(codec, frame);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN) || flushing) return false;
            for (;;) {
                if (av_read_frame(format, packet) < 0) {
                    // An empty packet drains the frames the decoder still holds.
                    avcodec_send_packet(codec, nullptr);
                    flushing = true;
                    break;
                }
                const bool ours = packet->stream_index == stream;
                if (ours) avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                if (ours) break;
            }
        }
    }

    double seconds(std::int64_t timestamp) const {
        const AVStream* s = format->streams[stream];
        const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        return static_cast<double>(timestamp - start) * av_q2d(s->time_base);
    }
};

// The whole sound track at the mixer's rate and channel count.
std::shared_ptr<PcmClip> decodeSound(const std::filesystem::path& file, int rate, int channels) {
    StreamDecoder in;
    std::string error;
    if (!in.open(file, AVMEDIA_TYPE_AUDIO, error)) return nullptr;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, rate, &in.codec->ch_layout,
                            in.codec->sample_fmt, in.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        return nullptr;
    }
    auto clip = std::make_shared<PcmClip>();
    clip->rate = rate;
    clip->channels = channels;
    const auto convert = [&](const std::uint8_t** data, int count) {
        const int room = swr_get_out_samples(swr, count);
        if (room <= 0) return;
        const std::size_t at = clip->samples.size();
        clip->samples.resize(at + static_cast<std::size_t>(room) * channels);
        auto* out = reinterpret_cast<std::uint8_t*>(clip->samples.data() + at);
        const int got = swr_convert(swr, &out, room, data, count);
        clip->samples.resize(at + static_cast<std::size_t>(std::max(got, 0)) * channels);
    };
    while (in.next()) {
        convert(const_cast<const std::uint8_t**>(in.frame->extended_data), in.frame->nb_samples);
    }
    convert(nullptr, 0);
    swr_free(&swr);
    clip->frames = clip->samples.size() / static_cast<std::size_t>(channels);
    return clip;
}

SDL_YUV_CONVERSION_MODE conversionFor(const AVFrame& frame) {
    if (frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P)
        return SDL_YUV_CONVERSION_JPEG;
    // Untagged video is BT.601, as encoders write it by default.
    return frame.colorspace == AVCOL_SPC_BT709 ? SDL_YUV_CONVERSION_BT709
                                               : SDL_YUV_CONVERSION_BT601;
}

}  // namespace

struct MoviePlayer::Decoder {
    StreamDecoder video;
    bool pending = false;  // `video.frame` holds the next picture
    double lastShown = 0;
    double frameDuration = 1.0 / 30;
    SwsContext* sws = nullptr;
    AVFrame* converted = nullptr;

    ~Decoder() {
        sws_freeContext(sws);
        av_frame_free(&converted);
    }
    double pendingTime() const { return video.seconds(video.frame->best_effort_timestamp); }
};

MoviePlayer::MoviePlayer(SDL_Renderer* renderer, MixerAudio& audio)
    : renderer_(renderer), audio_(audio) {}

MoviePlayer::~MoviePlayer() {
    stop();
    if (texture_) SDL_DestroyTexture(texture_);
}

bool MoviePlayer::start(const std::filesystem::path& file, Color background, MovieControls controls,
                        MovieScaling scaling, std::string& error) {
    stop();
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->video.open(file, AVMEDIA_TYPE_VIDEO, error)) return false;
    const AVStream* stream = decoder->video.format->streams[decoder->video.stream];
    if (stream->avg_frame_rate.num > 0) decoder->frameDuration = 1 / av_q2d(stream->avg_frame_rate);
    decoder->pending = decoder->video.next();
    if (!decoder->pending) {
        error = "no pictures";
        return false;
    }
    decoder_ = std::move(decoder);
    if (texture_) SDL_DestroyTexture(std::exchange(texture_, nullptr));
    background_ = background;
    controls_ = controls;
    scaling_ = scaling;
    clock_ = 0;
    advance(0);
    if (audio_.audible()) {
        if (auto clip = decodeSound(file, audio_.rate(), audio_.channels())) {
            sound_ = audio_.createVoice(std::move(clip));
            sound_->play(0);
        }
    }
    return true;
}

void MoviePlayer::stop() {
    decoder_.reset();
    if (sound_) sound_->stop();
    sound_.reset();
}

bool MoviePlayer::active() const {
    return decoder_ != nullptr;
}

bool MoviePlayer::cancellable() const {
    return controls_ != MovieControls::Hidden;
}

void MoviePlayer::advance(double seconds) {
    if (!decoder_) return;
    clock_ += seconds;
    Decoder& d = *decoder_;
    while (d.pending && d.pendingTime() <= clock_ + 1e-6) {
        d.lastShown = d.pendingTime();
        if (upload()) ++pictures_;
        d.pending = d.video.next();
    }
    if (!d.pending && clock_ >= d.lastShown + d.frameDuration) stop();
}

bool MoviePlayer::upload() {
    AVFrame* frame = decoder_->video.frame;
    if (!texture_) {
        SDL_SetYUVConversionMode(conversionFor(*frame));
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                     frame->width, frame->height);
        if (!texture_) return false;
    }
    const bool planar420 =
        frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    if (!planar420) {
        Decoder& d = *decoder_;
        d.sws = sws_getCachedContext(d.sws, frame->width, frame->height,
                                     static_cast<AVPixelFormat>(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
        if (!d.converted) {
            d.converted = av_frame_alloc();
            d.converted->format = AV_PIX_FMT_YUV420P;
            d.converted->width = frame->width;
            d.converted->height = frame->height;
            if (av_frame_get_buffer(d.converted, 0) < 0) return false;
        }
        if (!d.sws) return false;
        sws_scale(d.sws, frame->data, frame->linesize, 0, frame->height, d.converted->data,
                  d.converted->linesize);
        frame = d.converted;
    }
    // The line sizes carry the decoder's padding.
    return SDL_UpdateYUVTexture(texture_, nullptr, frame->data[0], frame->linesize[0],
                                frame->data[1], frame->linesize[1], frame->data[2],
                                frame->linesize[2]) == 0;
}

void MoviePlayer::draw(int screenWidth, int screenHeight) {
    const auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    SDL_SetRenderDrawColor(renderer_, byte(background_.r), byte(background_.g), byte(background_.b),
                           255);
    SDL_RenderClear(renderer_);
    if (!texture_) return;
    int w = 0, h = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    float dw = sw, dh = sh;
    if (scaling_ != MovieScaling::Fill && w > 0 && h > 0) {
        const float fit = std::min(sw / w, sh / h), fill = std::max(sw / w, sh / h);
        const float s = scaling_ == MovieScaling::AspectFit    ? fit
                        : scaling_ == MovieScaling::AspectFill ? fill
                                                               : 1.0f;
        dw = w * s;
        dh = h * s;
    }
    const SDL_FRect dst{(sw - dw) / 2, (sh - dh) / 2, dw, dh};
    SDL_RenderCopyF(renderer_, texture_, nullptr, &dst);
}

}  // namespace flagtable
