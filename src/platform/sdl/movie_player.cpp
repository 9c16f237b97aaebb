#include "platform/sdl/movie_player.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/regular_file.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/movie_module.h"
#include "platform/sdl/streamed_clip.h"

namespace flagtable {
namespace {

SDL_YUV_CONVERSION_MODE conversionFor(MovieColors colors) {
    switch (colors) {
        case MovieColors::Jpeg:
            return SDL_YUV_CONVERSION_JPEG;
        case MovieColors::Bt709:
            return SDL_YUV_CONVERSION_BT709;
        case MovieColors::Bt601:
            break;
    }
    return SDL_YUV_CONVERSION_BT601;
}

std::shared_ptr<PcmClip> decodeSound(const std::filesystem::path& file, int rate, int channels,
                                     std::string& error) {
    FileRead read = readRegularFile(file, kMaxVorbisFileBytes);
    if (!read.bytes) {
        error = file.filename().string() + " " + read.reason;
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes(read.bytes->begin(), read.bytes->end());
    auto clip = decodeClip(bytes, rate, channels, error);
    if (!clip) error = file.filename().string() + ": " + error;
    return clip;
}

}  // namespace

std::filesystem::path MoviePlayer::pictureFile(const std::filesystem::path& movie) {
    return std::filesystem::path(movie).replace_extension(".ivf");
}

MoviePlayer::OpenedMovie MoviePlayer::open(const std::filesystem::path& movie, int rate,
                                           int channels) {
    OpenedMovie opened;
    opened.decoder = openMovie(pictureFile(movie), opened.error);
    if (opened.decoder && rate > 0) {
        const auto sound = std::filesystem::path(movie).replace_extension(".ogg");
        opened.sound = decodeSound(sound, rate, channels, opened.soundError);
    }
    return opened;
}

MoviePlayer::MoviePlayer(SDL_Renderer* renderer, MixerAudio& audio)
    : renderer_(renderer), audio_(audio) {}

MoviePlayer::~MoviePlayer() {
    stop();
    if (texture_) SDL_DestroyTexture(texture_);
}

void MoviePlayer::start(const std::filesystem::path& file, Color background, MovieControls controls,
                        MovieScaling scaling) {
    stop();
    if (texture_) SDL_DestroyTexture(std::exchange(texture_, nullptr));
    background_ = background;
    controls_ = controls;
    scaling_ = scaling;
    clock_ = lastShown_ = 0;
    endLogged_ = false;
    file_ = file;
    const int rate = audio_.audible() ? audio_.rate() : 0;
    const int channels = audio_.channels();
    opening_ = std::async(std::launch::async,
                          [file, rate, channels] { return open(file, rate, channels); });
    if (!opensInBackground_ && opened()) showDue();
}

void MoviePlayer::stop() {
    // A movie still opening is dropped once it is open, without the frame
    // waiting for it.
    if (opening_.valid()) abandoned_ = std::move(opening_);
    const bool released = decoder_ != nullptr;
    decoder_.reset();
    if (sound_) sound_->stop();
    sound_.reset();
    if (released) returnFreedMemory();
}

void MoviePlayer::returnFreedMemory() {
    // The decoder's tens of megabytes are free but still held by the
    // allocator, partly in the opening thread's arena.
    malloc_trim(0);
}

void MoviePlayer::dropAbandoned() {
    if (!abandoned_.valid() ||
        abandoned_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    abandoned_.get();
    returnFreedMemory();
}

bool MoviePlayer::active() const {
    return opening_.valid() || decoder_ != nullptr;
}

bool MoviePlayer::cancellable() const {
    return controls_ != MovieControls::Hidden;
}

bool MoviePlayer::opened() {
    if (!opening_.valid()) return decoder_ != nullptr;
    if (opensInBackground_ &&
        opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    OpenedMovie opened = opening_.get();
    decoder_ = std::move(opened.decoder);
    if (!decoder_) {
        SDL_Log("flagtable: cannot play the movie %s: %s", file_.filename().c_str(),
                opened.error.c_str());
        return false;
    }
    playSound(opened);
    return true;
}

void MoviePlayer::playSound(const OpenedMovie& opened) {
    if (!opened.sound) {
        if (!opened.soundError.empty())
            SDL_Log("flagtable: the movie %s plays silent: %s", file_.filename().c_str(),
                    opened.soundError.c_str());
        return;
    }
    sound_ = audio_.createVoice(opened.sound);
    sound_->play(0);
}

void MoviePlayer::advance(double seconds) {
    dropAbandoned();
    if (opening_.valid()) {
        // The clock starts at the first picture, whenever the movie opened.
        if (opened()) showDue();
        return;
    }
    if (!decoder_) return;
    clock_ += seconds;
    showDue();
}

void MoviePlayer::showDue() {
    MovieDecoder& d = *decoder_;
    while (d.pending() && d.pending()->seconds <= clock_ + 1e-6) {
        lastShown_ = d.pending()->seconds;
        if (upload()) ++pictures_;
        d.next();
    }
    if (d.pending()) return;
    if (!d.problem().empty() && !endLogged_) {
        SDL_Log("flagtable: the movie %s ends early: %s", file_.filename().c_str(),
                d.problem().c_str());
        endLogged_ = true;
    }
    if (clock_ >= lastShown_ + d.frameDuration()) stop();
}

bool MoviePlayer::upload() {
    const MoviePicture& picture = *decoder_->pending();
    if (!texture_) {
        SDL_SetYUVConversionMode(conversionFor(picture.colors));
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                     picture.width, picture.height);
        if (!texture_) return false;
    }
    return SDL_UpdateYUVTexture(texture_, nullptr, picture.planes[0], picture.pitches[0],
                                picture.planes[1], picture.pitches[1], picture.planes[2],
                                picture.pitches[2]) == 0;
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
