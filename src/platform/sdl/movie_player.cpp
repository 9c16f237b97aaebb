#include "platform/sdl/movie_player.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/sound_decoder.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace flagtable {
namespace {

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
