#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/dirty_region.h"
#include "platform/sdl/frame_time_log.h"

namespace flagtable {

class MixerAudio;
class MoviePlayer;
class Runtime;
class ScenePainter;

struct SdlConfig {
    ScreenSize window{1280, 720};
    bool fullscreen = false;
    bool hidden = false;
    bool software = false;  // the software renderer, whatever the driver offers
    bool vsync = true;
    bool audio = true;
    // The screen shows the background while a movie opens, instead of the
    // frame waiting for it (which keeps a fixed frame time's frames exact).
    bool movieOpensInBackground = false;
    std::filesystem::path assetRoot;
    std::string title = "flagtable";
    // A movie the first scene plays: its pictures begin opening before the window.
    std::string openingMovie;
};

// Pixel (x, y) from the window's top-left, in window coordinates, to the
// runtime's pointer: pixels from the bottom-left of the drawable, at the
// pixel's centre.
Vec2 windowToPointer(float x, float y, ScreenSize window, ScreenSize drawable);

// The desktop backend: an SDL window with a renderer, sound (mixer_audio.h), a
// movie player (its decoder a module loaded when a movie first plays) and the
// device services. Frames whose picture would not
// change are not drawn again.
class SdlBackend : public Backend, public DeviceServices {
  public:
    // Starts SDL's video; nothing (and `error`) when there is no display.
    static std::unique_ptr<SdlBackend> create(const SdlConfig& config, std::string& error);
    ~SdlBackend() override;

    // Backend.
    double nextFrameTime() override;
    InputFrame pollInput() override;
    ScreenSize screenSize() const override { return screen_; }
    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile) override;
    std::optional<ImageInfo> probeImage(const std::string& file) override;
    DeviceServices& device() override { return *this; }
    void advanceMedia(double seconds) override;
    bool wantsDrawList() const override;
    void render(const DrawList& list) override;
    // The folder given in the configuration, else the one beside the program.
    std::filesystem::path assetRoot() const override;
    std::unique_ptr<PreferencesStore> preferencesStore(
        const std::optional<std::filesystem::path>& folder) override;

    // Device services.
    void vibrate() override;
    void playFullScreenMovie(const std::string& file, Color background, MovieControls controls,
                             MovieScaling scaling) override;
    void prepareMovie(const std::string& file) override;
    std::string systemLanguage() override;
    void openUrl(const std::string& url) override;
    void setKeepScreenOn(bool keepOn) override;

    // The desktop loop.
    bool minimized() const { return minimized_; }
    // Waits for events while the window is minimized; the clock does not run meanwhile.
    void waitWhileMinimized();
    // Sleeps out the rest of the frame period; or, when the game needs no frame
    // for longer (game seconds from the frame just run) and nothing of the
    // backend's own moves, until then or until an event comes; true after such a sleep.
    bool pace(double secondsUntilDue = 0);
    void queueTap(Vec2 pointer) override { queuedTap_ = pointer; }
    void resizeScreen(ScreenSize size) override;
    void setLanguageOverride(std::string language) { language_ = std::move(language); }
    // When off, frames are not drawn at all (a screenshot draws only its own).
    void setDrawing(bool on) { drawing_ = on; }
    // Draws the runtime's current picture and writes it as a PNG.
    bool saveScreenshot(Runtime& runtime, const std::filesystem::path& file, std::string& error);
    // Draws the runtime's current picture and returns its pixels, 0xAARRGGBB
    // row by row from the top-left.
    std::vector<std::uint32_t> capture(Runtime& runtime);

    bool audible() const;
    bool movieActive() const;
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t framesSkipped() const { return framesSkipped_; }
    // Glyph atlas uploads so far.
    std::uint64_t atlasUploads() const;
    std::size_t spriteTexturesHeld() const;
    // The still world's held picture (on by default) and whether the last frame used it.
    void setWorldCache(bool on);
    bool worldFromCache() const;
    const char* rendererName() const { return rendererName_.c_str(); }

  private:
    SdlBackend() = default;
    void refreshScreen();
    // Where the movie the game names is, of the desktop's encoding of it.
    std::filesystem::path moviePath(const std::string& file) const;
    void drawFrame(Runtime& runtime);
    // Shows the frame's picture: of the software renderer's, the parts that changed.
    void presentChanges(const std::vector<PixelRect>& changed);
    Vec2 shakeOffset() const;
    // A movie, a shake or a picture to draw again: frames are needed at the frame rate.
    bool ownPictureMoving() const;
    // Reads back this process's pages, and the display server's copy of the
    // window, before they go cold in a long sleep.
    void warmUp();
    // Until an event or `seconds` have passed: whether an event came.
    static bool waitForEvent(double seconds);
    static double secondsSince(std::uint64_t tick);
    std::vector<std::uint32_t> readPixels();
    // The first haptic device that can rumble; null without one.
    static SDL_Haptic* openHaptic();
    static void rumble(SDL_Haptic* haptic);
    // The opened haptic device once it is open, waiting at most `wait`.
    SDL_Haptic* openedHaptic(std::chrono::nanoseconds wait) const;

    SdlConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool softwareWindow_ = false;  // the renderer draws into the window's own pixels
    // The window's pixels faulted in on a thread while the first frame is made.
    std::future<void> windowPixelsReady_;
    std::vector<SDL_Rect> presented_;
    ScreenSize screen_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<ScenePainter> painter_;
    std::unique_ptr<MoviePlayer> movie_;
    // The haptic device, opened on a worker at the first vibration; null without one.
    std::shared_future<SDL_Haptic*> haptic_;

    std::uint64_t lastTick_ = 0;
    std::uint64_t frameStart_ = 0;
    std::uint64_t lastWarmed_ = 0;  // when the pages in memory were last read back
    bool minimized_ = false;
    bool quitPending_ = false;
    bool drawing_ = true;
    bool forceRedraw_ = true;
    bool pointerDown_ = false;
    std::optional<SDL_FingerID> finger_;
    Vec2 pointer_;
    std::optional<Vec2> queuedTap_;
    std::optional<std::string> language_;
    double shakeLeft_ = 0;
    double shakeTime_ = 0;
    std::uint64_t lastSignature_ = 0;
    std::uint64_t lastMoviePicture_ = 0;
    bool sceneReturning_ = false;  // a movie ended: its last picture stays a frame
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t framesSkipped_ = 0;
    FrameTimeLog frameLog_;
};

}  // namespace flagtable
