#include "platform/sdl/movie_player.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/regular_file.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/movie/ivf_reader.h"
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

MoviePlayer::MoviePlayer(SDL_Renderer* renderer, MixerAudio& audio)
    : renderer_(renderer), audio_(audio) {}

MoviePlayer::~MoviePlayer() {
    stop();
    dropRetired();
}

void MoviePlayer::dropRetired() {
    if (retired_) SDL_DestroyTexture(std::exchange(retired_, nullptr));
}

void MoviePlayer::start(const std::filesystem::path& file, Color background, MovieControls controls,
                        MovieScaling scaling) {
    Opening opening = std::exchange(prepared_, {});
    stop();
    background_ = background;
    controls_ = controls;
    scaling_ = scaling;
    clock_ = lastShown_ = 0;
    shownPending_ = endLogged_ = false;
    // Shown by the frame whose media advance is still to come.
    const std::uint64_t frame = advances_ + 1;
    file_ = file;
    // The sound of a prepared movie is decoded for the output it had then.
    if (!opening.pictures.valid() || opening.file != file || opening.rate != soundRate() ||
        opening.channels != audio_.channels()) {
        abandon(std::move(opening.sound));
        opening = openingFrom(openPictures(file));
    }
    picturesOpening_ = std::move(opening.pictures);
    soundOpening_ = std::move(opening.sound);
    // Made while the first picture decodes; its size is in the file's header.
    std::string unread;
    if (const auto reader = IvfReader::open(pictureFile(file), unread))
        textureFor(reader->header().width, reader->header().height);
    if (opensInBackground_) {
        if (picturesOpened(kFirstPictureWait)) showDue(frame);
        return;
    }
    if (!picturesOpened(std::chrono::hours(1))) return;
    soundOpening_.wait();
    takeSound();
    showDue(frame);
}

void MoviePlayer::prepare(const std::filesystem::path& file) {
    if (active() || prepared_.file == file) return;
    prepare(openPictures(file));
}

MoviePlayer::PicturesOpening MoviePlayer::openPictures(const std::filesystem::path& file) {
    PicturesOpening opening;
    opening.file = file;
    // The pictures are handed over as soon as they open; the worker ends then.
    std::promise<OpenedPictures> pictures;
    opening.pictures = pictures.get_future();
    opening.opened =
        std::async(std::launch::async, [file, pictures = std::move(pictures)]() mutable {
            OpenedPictures opened = openedPictures(file);
            const bool playing = opened.decoder != nullptr;
            pictures.set_value(std::move(opened));
            return playing;
        });
    return opening;
}

void MoviePlayer::prepare(PicturesOpening early) {
    if (!early.pictures.valid()) return;
    if (active()) {
        // Its worker finishes on a thread of its own.
        releasedAside_.release(std::make_unique<std::future<bool>>(std::move(early.opened)));
        return;
    }
    abandon(std::exchange(prepared_, openingFrom(std::move(early))).sound);
}

MoviePlayer::Opening MoviePlayer::openingFrom(PicturesOpening early) const {
    Opening opening;
    opening.file = early.file;
    opening.rate = soundRate();
    opening.channels = audio_.channels();
    opening.pictures = std::move(early.pictures);
    // The sound is decoded once the pictures are open, for the output there is now.
    opening.sound = std::async(
        std::launch::async, [opened = std::move(early.opened), file = early.file,
                             rate = opening.rate, channels = opening.channels]() mutable {
            return opened.get() ? openedSound(file, rate, channels) : OpenedSound{};
        });
    return opening;
}

MoviePlayer::OpenedPictures MoviePlayer::openedPictures(const std::filesystem::path& file) {
    OpenedPictures opened;
    opened.decoder = openMovie(pictureFile(file), opened.error);
    return opened;
}

MoviePlayer::OpenedSound MoviePlayer::openedSound(const std::filesystem::path& file, int rate,
                                                  int channels) {
    OpenedSound sound;
    if (rate > 0)
        sound.clip = decodeSound(std::filesystem::path(file).replace_extension(".ogg"), rate,
                                 channels, sound.error);
    return sound;
}

int MoviePlayer::soundRate() const {
    return audio_.audible() ? audio_.rate() : 0;
}

void MoviePlayer::abandon(std::future<OpenedSound> opening) {
    // Its future waits for the opening thread when it goes.
    if (opening.valid())
        releasedAside_.release(std::make_unique<std::future<OpenedSound>>(std::move(opening)));
}

void MoviePlayer::stop() {
    // A movie still opening is dropped once it is open, without the frame
    // waiting for it.
    picturesOpening_ = {};
    abandon(std::move(soundOpening_));
    // The decoder's megabytes are freed on a worker.
    if (decoder_) releasedAside_.release(std::move(decoder_));
    if (sound_) sound_->stop();
    sound_.reset();
    // The picture's texture holds a frame as YUV and as the screen's pixels.
    // It goes in the next frame: freeing its megabytes, which may give the
    // heap's top back to the system, would hold up this one, which draws the
    // scene again in full.
    dropRetired();
    retired_ = std::exchange(texture_, nullptr);
    retiredIn_ = advances_;
    uploaded_ = false;
}

bool MoviePlayer::active() const {
    return picturesOpening_.valid() || decoder_ != nullptr;
}

bool MoviePlayer::cancellable() const {
    return controls_ != MovieControls::Hidden;
}

bool MoviePlayer::picturesOpened(std::chrono::nanoseconds wait) {
    if (!picturesOpening_.valid()) return decoder_ != nullptr;
    if (picturesOpening_.wait_for(wait) != std::future_status::ready) return false;
    OpenedPictures opened = picturesOpening_.get();
    decoder_ = std::move(opened.decoder);
    if (decoder_) return true;
    SDL_Log("flagtable: cannot play the movie %s: %s", file_.filename().c_str(),
            opened.error.c_str());
    stop();
    return false;
}

void MoviePlayer::takeSound() {
    if (!soundOpening_.valid() ||
        soundOpening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const OpenedSound opened = soundOpening_.get();
    if (!opened.clip) {
        if (!opened.error.empty())
            SDL_Log("flagtable: the movie %s plays silent: %s", file_.filename().c_str(),
                    opened.error.c_str());
        return;
    }
    // Decoded after the first picture showed, it joins the pictures where they are.
    sound_ = audio_.createVoice(opened.clip);
    sound_->play(static_cast<float>(clock_));
}

void MoviePlayer::advance(double seconds) {
    const std::uint64_t frame = ++advances_;
    if (frame > retiredIn_) dropRetired();
    if (picturesOpening_.valid()) {
        // The clock starts at the first picture, whenever the movie opened.
        if (picturesOpened(std::chrono::seconds(0))) showDue(frame);
        takeSound();
        return;
    }
    if (!decoder_) return;
    clock_ += seconds;
    takeSound();
    showDue(frame);
}

void MoviePlayer::showDue(std::uint64_t frame) {
    MovieDecoder& d = *decoder_;
    // A frame that shows a picture leaves decoding the next to a later frame,
    // unless the next is due already.
    const auto nextDue = [&] { return lastShown_ + d.frameDuration() <= clock_ + 1e-6; };
    if (shownPending_ && (frame > shownIn_ || nextDue())) {
        shownPending_ = false;
        d.next();
    }
    while (!shownPending_ && d.pending() && d.pending()->seconds <= clock_ + 1e-6) {
        lastShown_ = d.pending()->seconds;
        if (upload()) ++pictures_;
        shownIn_ = frame;
        shownPending_ = !nextDue();
        if (!shownPending_) d.next();
    }
    if (shownPending_ || d.pending()) return;
    if (!d.problem().empty() && !endLogged_) {
        SDL_Log("flagtable: the movie %s ends early: %s", file_.filename().c_str(),
                d.problem().c_str());
        endLogged_ = true;
    }
    if (clock_ >= lastShown_ + d.frameDuration()) stop();
}

bool MoviePlayer::upload() {
    const MoviePicture& picture = *decoder_->pending();
    SDL_SetYUVConversionMode(conversionFor(picture.colors));
    if (!textureFor(picture.width, picture.height)) return false;
    uploaded_ = SDL_UpdateYUVTexture(texture_, nullptr, picture.planes[0], picture.pitches[0],
                                     picture.planes[1], picture.pitches[1], picture.planes[2],
                                     picture.pitches[2]) == 0;
    return uploaded_;
}

bool MoviePlayer::textureFor(int width, int height) {
    int w = 0, h = 0;
    if (texture_ && SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h) == 0 && w == width &&
        h == height)
        return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    return texture_ != nullptr;
}

void MoviePlayer::draw(int screenWidth, int screenHeight) {
    const auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    SDL_SetRenderDrawColor(renderer_, byte(background_.r), byte(background_.g), byte(background_.b),
                           255);
    SDL_RenderClear(renderer_);
    if (!texture_ || !uploaded_) return;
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
