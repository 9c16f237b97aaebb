#pragma once

// What the runtime needs of a platform backend. The headless backend and the
// desktop backend implement this; no media library type appears here.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace flagtable {

struct DrawList;
class PreferencesStore;

struct InputFrame {
    bool pressBegan = false;  // any key, mouse button or touch began this frame
    bool pressed = false;     // a pointer is held down
    Vec2 pointer;             // pixels from the bottom-left corner
    bool quit = false;
};

struct ScreenSize {
    int width = 1280;
    int height = 720;
    bool portrait() const { return height > width; }
    int shorterSide() const { return width < height ? width : height; }
    friend bool operator==(ScreenSize, ScreenSize) = default;
};

struct ImageInfo {
    int width = 0;
    int height = 0;
};

// One playing voice behind an audio source.
class AudioVoice {
  public:
    virtual ~AudioVoice() = default;
    virtual void play(float fromSeconds) = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPitch(float pitch) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual float position() const = 0;
    virtual bool playing() const = 0;
};

enum class MovieControls { Full, Minimal, CancelOnInput, Hidden };
enum class MovieScaling { None, AspectFit, AspectFill, Fill };

class DeviceServices {
  public:
    virtual ~DeviceServices() = default;
    virtual void vibrate() = 0;
    virtual void playFullScreenMovie(const std::string& file, Color background,
                                     MovieControls controls, MovieScaling scaling) = 0;
    // A movie that is to play soon; a backend whose movies take time to open
    // may begin opening it.
    virtual void prepareMovie(const std::string& file) { (void)file; }
    // The English name of the system language, such as "Finnish".
    virtual std::string systemLanguage() = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void setKeepScreenOn(bool keepOn) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Seconds the coming frame lasts.
    virtual double nextFrameTime() = 0;
    virtual InputFrame pollInput() = 0;
    // A scripted press at pixels from the bottom-left, taken by the next frame's input.
    virtual void queueTap(Vec2 pointer) = 0;
    // A scripted change of the screen's size (a resized window, a turned device),
    // seen by the next frame; a backend whose screen is not its own ignores it.
    virtual void resizeScreen(ScreenSize size) = 0;
    virtual ScreenSize screenSize() const = 0;
    virtual std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile) = 0;
    virtual std::optional<ImageInfo> probeImage(const std::string& file) = 0;
    virtual DeviceServices& device() = 0;
    // Advances media that run on their own (sounds, movie) by one frame.
    virtual void advanceMedia(double seconds) = 0;
    // Whether the coming frame's picture is wanted; when not, `render` gets an
    // empty list and the runtime saves itself the walk.
    virtual bool wantsDrawList() const { return true; }
    virtual void render(const DrawList& list) = 0;

    // The folder of the shipped assets.
    virtual std::filesystem::path assetRoot() const = 0;
    // Whether a shipped file is there, or on its way where the backend fetches files
    // when they are needed.
    virtual bool assetAvailable(const std::filesystem::path& file) {
        std::error_code error;
        return std::filesystem::exists(file, error);
    }
    // Where the settings are kept; `folder` overrides the backend's own place
    // where the backend has folders.
    virtual std::unique_ptr<PreferencesStore> preferencesStore(
        const std::optional<std::filesystem::path>& folder) = 0;
};

}  // namespace flagtable
