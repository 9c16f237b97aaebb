#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace flagtable {

class MixerAudio;

// A full-screen movie decoded with FFmpeg into a streaming texture, its sound
// (if any) decoded up front and played on a mixer voice. The movie clock is
// moved by the frame time, so a fixed frame time gives exact frames.
class MoviePlayer {
  public:
    MoviePlayer(SDL_Renderer* renderer, MixerAudio& audio);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // False (and `error`) when the file cannot be decoded.
    bool start(const std::filesystem::path& file, Color background, MovieControls controls,
               MovieScaling scaling, std::string& error);
    void stop();
    bool active() const;
    bool cancellable() const;
    void advance(double seconds);
    void draw(int screenWidth, int screenHeight);
    // Changes whenever a new picture is shown.
    std::uint64_t pictureNumber() const { return pictures_; }
    double clock() const { return clock_; }

  private:
    struct Decoder;
    bool upload();
    SDL_Renderer* renderer_;
    MixerAudio& audio_;
    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<AudioVoice> sound_;
    SDL_Texture* texture_ = nullptr;
    Color background_;
    MovieControls controls_ = MovieControls::CancelOnInput;
    MovieScaling scaling_ = MovieScaling::Fill;
    double clock_ = 0;
    std::uint64_t pictures_ = 0;
};

}  // namespace flagtable
