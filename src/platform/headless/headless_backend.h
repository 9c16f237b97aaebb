#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_list.h"

namespace flagtable {

// Device services that only record what they were asked.
class RecordingDevice : public DeviceServices {
  public:
    struct Movie {
        std::string file;
        Color background;
        MovieControls controls;
        MovieScaling scaling;
    };

    void vibrate() override { ++vibrations; }
    void playFullScreenMovie(const std::string& file, Color background, MovieControls controls,
                             MovieScaling scaling) override {
        movies.push_back({file, background, controls, scaling});
    }
    std::string systemLanguage() override { return language; }
    void openUrl(const std::string& url) override { urls.push_back(url); }
    void setKeepScreenOn(bool keepOn) override { keepScreenOn = keepOn; }

    int vibrations = 0;
    std::vector<Movie> movies;
    std::vector<std::string> urls;
    bool keepScreenOn = false;
    std::string language = "English";
};

class HeadlessVoice;

// A backend without window or sound card: a fixed frame time, scripted
// presses, and sounds whose playback position follows the simulated clock.
// With `keepDrawLists` on it takes each frame's draw list as a screen would
// and keeps the last one; off (the default) the runtime skips building them.
class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(double framesPerSecond = 60, ScreenSize screen = {});
    ~HeadlessBackend() override;

    double frameTime() const { return 1.0 / framesPerSecond_; }
    void setScreen(ScreenSize screen) { screen_ = screen; }
    RecordingDevice& recorder() { return device_; }
    int framesRendered() const { return framesRendered_; }
    void keepDrawLists(bool on) { keepDrawLists_ = on; }
    // The last frame's list; its items' objects may be gone since.
    const DrawList& lastDrawList() const { return lastDrawList_; }

    double nextFrameTime() override { return frameTime(); }
    InputFrame pollInput() override;
    // The press begins in the next frame.
    void queueTap(Vec2 pointer) override { queuedTap_ = pointer; }
    void resizeScreen(ScreenSize size) override { screen_ = size; }
    ScreenSize screenSize() const override { return screen_; }
    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile) override;
    std::optional<ImageInfo> probeImage(const std::string& file) override;
    DeviceServices& device() override { return device_; }
    void advanceMedia(double seconds) override;
    bool wantsDrawList() const override { return keepDrawLists_; }
    void render(const DrawList& list) override;
    std::filesystem::path assetRoot() const override;
    std::unique_ptr<PreferencesStore> preferencesStore(
        const std::optional<std::filesystem::path>& folder) override;

  private:
    friend class HeadlessVoice;
    double framesPerSecond_;
    ScreenSize screen_;
    RecordingDevice device_;
    std::optional<Vec2> queuedTap_;
    Vec2 pointer_;
    std::vector<HeadlessVoice*> voices_;
    int framesRendered_ = 0;
    bool keepDrawLists_ = false;
    DrawList lastDrawList_;
};

}  // namespace flagtable
