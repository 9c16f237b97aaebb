#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/released_aside.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace flagtable {

class MixerAudio;
class MovieDecoder;
struct PcmClip;

// A full-screen movie decoded by the movie module (movie_decoder.h) into a
// streaming texture, its sound decoded whole and played on a mixer voice.
// The desktop plays its own encoding of a movie: the pictures as VP8 in IVF
// and the sound as Ogg Vorbis, files beside the one the game names, of its
// name with another extension. The movie opens on a worker thread, the
// module's first load included; the screen shows the background until the
// first picture is there, and the sound, decoded next, joins the pictures at
// the movie's clock. A movie prepared before it starts opens the same way at
// once, and its start takes what has opened by then. The movie clock is moved
// by the frame time from the first picture on, so a fixed frame time gives
// exact frames. Unless told to start in the background, a movie's first frame
// waits for it to open, its sound included, so that frame counts stay exact.
// The picture after a shown one is decoded in the next frame, so that a frame
// showing a picture does not also decode one.
class MoviePlayer {
  public:
    struct OpenedPictures {
        std::unique_ptr<MovieDecoder> decoder;
        std::string error;  // why there is none
    };
    // A movie's pictures opening on a worker before there is a player (while
    // the window opens), for `prepare` to take.
    struct PicturesOpening {
        std::filesystem::path file;
        std::future<OpenedPictures> pictures;
        std::future<bool> opened;  // the worker, and whether they opened
    };
    static PicturesOpening openPictures(const std::filesystem::path& file);

    MoviePlayer(SDL_Renderer* renderer, MixerAudio& audio);
    // The desktop's pictures of the movie the game names.
    static std::filesystem::path pictureFile(const std::filesystem::path& movie);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    void setOpensInBackground(bool on) { opensInBackground_ = on; }
    // A movie that cannot be opened logs why and ends without a picture; one
    // without its sound logs why and plays silent.
    void start(const std::filesystem::path& file, Color background, MovieControls controls,
               MovieScaling scaling);
    // Begins opening a movie that is to start soon; nothing shows until it starts.
    void prepare(const std::filesystem::path& file);
    // The same for a movie whose pictures are opening already; its sound is
    // decoded once they are open.
    void prepare(PicturesOpening early);
    void stop();
    bool active() const;
    bool cancellable() const;
    void advance(double seconds);
    void draw(int screenWidth, int screenHeight);
    // Changes whenever a new picture is shown.
    std::uint64_t pictureNumber() const { return pictures_; }
    double clock() const { return clock_; }

  private:
    // A first picture that opens within a frame's time shows in the first
    // frame: the next frame would come no sooner.
    static constexpr std::chrono::milliseconds kFirstPictureWait{16};
    struct OpenedSound {
        std::shared_ptr<PcmClip> clip;
        std::string error;  // why there is none, when there should be
    };
    struct Opening {
        std::filesystem::path file;
        int rate = 0;
        int channels = 0;
        std::future<OpenedPictures> pictures;
        std::future<OpenedSound> sound;
    };
    // The opening of those pictures, with their sound's.
    Opening openingFrom(PicturesOpening early) const;
    static OpenedPictures openedPictures(const std::filesystem::path& file);
    static OpenedSound openedSound(const std::filesystem::path& file, int rate, int channels);
    // The rate the sound is decoded at; 0 decodes none.
    int soundRate() const;
    // An opening no longer wanted finishes on its thread and is dropped after.
    void abandon(std::future<OpenedSound> opening);
    // Takes the opened pictures once they are there, waiting at most `wait`;
    // false while they are not, or when they cannot be opened.
    bool picturesOpened(std::chrono::nanoseconds wait);
    // Plays the sound from the movie's clock once it is decoded.
    void takeSound();
    // Uploads the pictures due by the clock; the movie ends after the last.
    // `frame` counts the media advances, of the frame whose picture this is.
    void showDue(std::uint64_t frame);
    bool upload();
    // The streaming texture at the picture's size, made again when the size changes.
    bool textureFor(int width, int height);
    void dropRetired();
    SDL_Renderer* renderer_;
    MixerAudio& audio_;
    bool opensInBackground_ = false;
    std::filesystem::path file_;
    std::future<OpenedPictures> picturesOpening_;
    std::future<OpenedSound> soundOpening_;
    Opening prepared_;
    std::unique_ptr<MovieDecoder> decoder_;
    // Decoders, and the opening threads of movies stopped or passed over while they opened.
    ReleasedAside releasedAside_;
    std::unique_ptr<AudioVoice> sound_;
    SDL_Texture* texture_ = nullptr;
    bool uploaded_ = false;           // the texture holds a picture
    SDL_Texture* retired_ = nullptr;  // a stopped movie's, until the next frame
    std::uint64_t retiredIn_ = 0;     // the frame that stopped it
    Color background_;
    MovieControls controls_ = MovieControls::CancelOnInput;
    MovieScaling scaling_ = MovieScaling::Fill;
    double clock_ = 0;
    double lastShown_ = 0;
    std::uint64_t pictures_ = 0;
    std::uint64_t advances_ = 0;
    bool shownPending_ = false;  // the pending picture is on screen; the next is not decoded
    std::uint64_t shownIn_ = 0;  // the frame that shows it
    bool endLogged_ = false;
};

}  // namespace flagtable
