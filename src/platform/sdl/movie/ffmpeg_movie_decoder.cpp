// The movie module: pictures and sound decoded with FFmpeg behind MovieDecoder.
#include <memory>
#include <type_traits>

#include "platform/sdl/movie/sound_decoder.h"
#include "platform/sdl/movie_decoder.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace flagtable {
namespace {

// One thread decodes a picture well within a frame; more would hold a picture
// pool each and delay the first picture by a frame per thread.
constexpr int kDecoderThreads = 1;

// The range is tested before the matrix, so a full-range picture tagged BT.709 still comes out as
// Jpeg. YUVJ420P means full range by its format alone, even when the range tag is unset.
MovieColors colorsOf(const AVFrame& frame) {
    if (frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P)
        return MovieColors::Jpeg;
    // Untagged video is BT.601, as encoders write it by default.
    return frame.colorspace == AVCOL_SPC_BT709 ? MovieColors::Bt709 : MovieColors::Bt601;
}

// picture_ is only a view: its planes point into video_.frame, or into converted_ when the pixels
// had to be converted, so next() invalidates what pending() returned.
class FfmpegMovieDecoder : public MovieDecoder {
  public:
    ~FfmpegMovieDecoder() override {
        sws_freeContext(sws_);
        av_frame_free(&converted_);
    }

    bool open(const char* file, int rate, int channels, std::string& error) {
        if (!video_.open(file, AVMEDIA_TYPE_VIDEO, error, kDecoderThreads)) return false;
        const AVStream* stream = video_.format->streams[video_.stream];
        // An unknown rate is 0/0 and would divide by zero, so the default of 1/30 stays. A rate of
        // 30000/1001 gives 1001/30000, about 0.0334 seconds.
        if (stream->avg_frame_rate.num > 0) frameDuration_ = 1 / av_q2d(stream->avg_frame_rate);
        // Decoding the first picture here lets pending() answer straight after opening, and makes
        // a file without pictures fail now.
        next();
        if (!hasPicture_) {
            error = "no pictures";
            return false;
        }
        // The sound is read through a second demuxer, so decoding it to the end does not move
        // video_ past its first picture.
        if (rate > 0) sound_ = decodeSound(file, rate, channels);
        return true;
    }

    double frameDuration() const override { return frameDuration_; }
    const MoviePicture* pending() const override { return hasPicture_ ? &picture_ : nullptr; }
    // describe() reads the frame that video_.next() has just filled, so the order matters. A
    // failure of either makes pending() null.
    void next() override { hasPicture_ = video_.next() && describe(); }
    std::vector<std::int16_t> takeSound() override { return std::move(sound_); }

  private:
    // Fills picture_ from the decoded frame, converted to 4:2:0 when it is not.
    bool describe() {
        const AVFrame* frame = video_.frame;
        picture_.seconds = video_.seconds(frame->best_effort_timestamp);
        picture_.colors = colorsOf(*frame);
        const bool planar420 =
            frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
        if (!planar420) {
            // The context is reused while size and format stay the same and replaced when they
            // change, so the result must be stored back. Source and target sizes are equal: only
            // the pixel format is converted.
            sws_ = sws_getCachedContext(sws_, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width,
                                        frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
            if (!converted_) {
                converted_ = av_frame_alloc();
                // av_frame_get_buffer sizes the planes from these three fields, so they must be
                // set before it.
                converted_->format = AV_PIX_FMT_YUV420P;
                converted_->width = frame->width;
                converted_->height = frame->height;
                if (av_frame_get_buffer(converted_, 0) < 0) return false;
            }
            if (!sws_) return false;
            sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, converted_->data,
                      converted_->linesize);
            // From here on both paths read the same variable, whichever frame holds the 4:2:0
            // planes.
            frame = converted_;
        }
        picture_.width = frame->width;
        picture_.height = frame->height;
        for (int plane = 0; plane < 3; ++plane) {
            picture_.planes[plane] = frame->data[plane];
            // The line sizes carry the decoder's padding.
            picture_.pitches[plane] = frame->linesize[plane];
        }
        return true;
    }

    StreamDecoder video_;
    double frameDuration_ = 1.0 / 30;
    MoviePicture picture_;
    bool hasPicture_ = false;
    SwsContext* sws_ = nullptr;
    AVFrame* converted_ = nullptr;
    std::vector<std::int16_t> sound_;
};

}  // namespace
}  // namespace flagtable

extern "C" __attribute__((visibility("default"))) flagtable::MovieDecoder* flagtable_open_movie(
    const char* file, int soundRate, int soundChannels, std::string* error) {
    // A failed open destroys the decoder with whatever it had acquired; on success the caller owns
    // it and deletes it through the virtual destructor.
    auto decoder = std::make_unique<flagtable::FfmpegMovieDecoder>();
    if (!decoder->open(file, soundRate, soundChannels, *error)) return nullptr;
    return decoder.release();
}

static_assert(std::is_same_v<decltype(&flagtable_open_movie), flagtable::OpenMovieFunction>);
