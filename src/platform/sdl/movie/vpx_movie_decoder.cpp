// The movie module: VP8 pictures from an IVF file, decoded with libvpx behind
// MovieDecoder.
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <memory>
#include <type_traits>

#include "platform/sdl/movie/ivf_reader.h"
#include "platform/sdl/movie_decoder.h"

namespace flagtable {
namespace {

// One thread decodes a 720p picture well within a frame.
constexpr unsigned kDecoderThreads = 1;

// Compressed frames go from reader_ into frame_, then through codec_, and picture_ ends up
// pointing at the codec's own image. That image lasts until the next decode, so next() invalidates
// the planes handed out before.
class VpxMovieDecoder : public MovieDecoder {
  public:
    ~VpxMovieDecoder() override {
        // Only a context whose init succeeded is destroyed; open() can fail before that.
        if (codecOpen_) vpx_codec_destroy(&codec_);
    }

    bool open(const char* file, std::string& error) {
        reader_ = IvfReader::open(file, error);
        if (!reader_) return false;
        const IvfHeader& header = reader_->header();
        if (header.codec != "VP80") {
            error = "a movie in " + header.codec + ", not VP8";
            return false;
        }
        // One tick of the time base is taken as the length of a picture: a timeRate of 30 and a
        // timeScale of 1 give 1/30 second.
        frameDuration_ = reader_->seconds(1);
        // Width and height 0 leave the picture size to be read from the stream.
        const vpx_codec_dec_cfg_t config{kDecoderThreads, 0, 0};
        if (vpx_codec_dec_init(&codec_, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK) {
            error = vpx_codec_error(&codec_);
            return false;
        }
        codecOpen_ = true;
        // The first picture is decoded before open() returns, so a movie with nothing to show is
        // refused with the decoder's or the reader's reason, if there is one.
        next();
        if (!hasPicture_) {
            error = problem_.empty() ? "no pictures" : problem_;
            return false;
        }
        return true;
    }

    double frameDuration() const override { return frameDuration_; }
    const MoviePicture* pending() const override { return hasPicture_ ? &picture_ : nullptr; }
    // A frame that does not decode ends the movie there.
    void next() override { hasPicture_ = decodeNext(); }
    const std::string& problem() const override { return problem_; }

  private:
    bool decodeNext() {
        // A frame may hold no picture to show (a hidden reference).
        while (reader_->next(frame_)) {
            if (vpx_codec_decode(&codec_, frame_.bytes.data(),
                                 static_cast<unsigned>(frame_.bytes.size()), nullptr,
                                 0) != VPX_CODEC_OK) {
                problem_ = vpx_codec_error(&codec_);
                return false;
            }
            // A null iterator asks for the first image of the frame just decoded. Without an image
            // the loop goes on to the next frame, so a hidden one does not end the movie.
            vpx_codec_iter_t iterator = nullptr;
            if (const vpx_image_t* image = vpx_codec_get_frame(&codec_, &iterator)) {
                describe(*image, reader_->seconds(frame_.stamp));
                return true;
            }
        }
        // Stays empty at a normal end of file and holds the reader's reason when the file was cut
        // short or a frame was too large.
        problem_ = reader_->problem();
        return false;
    }

    // VP8 pictures are always 4:2:0 in BT.601's studio range.
    void describe(const vpx_image_t& image, double seconds) {
        // The size to show, not the stored one: VP8 codes blocks of 16 lines, so 1080 lines are
        // stored as at least 1088.
        picture_.width = static_cast<int>(image.d_w);
        picture_.height = static_cast<int>(image.d_h);
        for (int plane = 0; plane < 3; ++plane) {
            picture_.planes[plane] = image.planes[plane];
            // The stride can exceed the width, so rows must be stepped through by pitch.
            picture_.pitches[plane] = image.stride[plane];
        }
        picture_.seconds = seconds;
        picture_.colors = MovieColors::Bt601;
    }

    std::unique_ptr<IvfReader> reader_;
    IvfFrame frame_;
    vpx_codec_ctx_t codec_{};
    bool codecOpen_ = false;
    double frameDuration_ = 1.0 / 30;
    MoviePicture picture_;
    bool hasPicture_ = false;
    std::string problem_;
};

}  // namespace
}  // namespace flagtable

// C linkage keeps the name unmangled and default visibility exports it, so that a lookup of
// kOpenMovieSymbol finds it in the shared object.
extern "C" __attribute__((visibility("default"))) flagtable::MovieDecoder* flagtable_open_movie(
    const char* file, std::string* error) {
    auto decoder = std::make_unique<flagtable::VpxMovieDecoder>();
    if (!decoder->open(file, *error)) return nullptr;
    // Ownership passes to the caller; on the failure path above the unique_ptr has already cleaned
    // up.
    return decoder.release();
}

// A lookup by name checks no types, so a signature that drifts from OpenMovieFunction has to fail
// here, at build time.
static_assert(std::is_same_v<decltype(&flagtable_open_movie), flagtable::OpenMovieFunction>);
