#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/backend.h"
#include "platform/web/frame_pacer.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_input.h"

namespace flagtable {

class GlPainter;

// The browser backend: a WebGL canvas ("#canvas"; WebGL2, else WebGL1) the
// page sizes in device pixels, the page's pointer events, Web Audio, a <video>
// for movies, and the device services. The page's script (web_backend.js) must
// be loaded with the module. Frames whose picture would not change are not
// drawn again. Its pacer says which animation frames run the game's; what
// comes from the page (a touch, the page shown or resized, a file) wakes it
// and calls the wake handler, so that a page that stopped asking for
// animation frames asks again.
class WebBackend : public Backend, public DeviceServices {
  public:
    WebBackend();
    ~WebBackend() override;

    // Starts the frame of an animation frame; false while the page is hidden,
    // when no frame should run.
    bool beginFrame(double timestampMs);
    // From the page's listeners: kind 0 down, 1 move, 2 up; CSS pixels on the canvas.
    void pointerEvent(int kind, int id, double cssX, double cssY);
    void setVisible(bool visible);
    // Off while several frames run in one animation frame: only the last is worth drawing,
    // so no draw list is asked for until it is on again.
    void setPresenting(bool presenting) { presenting_ = presenting; }
    FramePacer& pacer() { return pacer_; }
    void setWakeHandler(std::function<void()> handler) { wakeHandler_ = std::move(handler); }
    void wake();
    // Whether the page shows something that moves by itself (a movie): a
    // game frame in every animation frame then.
    bool busy() const;

    // Backend.
    double nextFrameTime() override { return frameSeconds_; }
    InputFrame pollInput() override { return input_.take(); }
    void queueTap(Vec2 pointer) override { input_.queueTap(pointer); }
    // The page owns the canvas's size.
    void resizeScreen(ScreenSize) override {}
    ScreenSize screenSize() const override { return screen_; }
    std::unique_ptr<AudioVoice> createVoice(const std::string& clipFile) override {
        return audio_.createVoice(clipFile);
    }
    std::optional<ImageInfo> probeImage(const std::string& file) override;
    DeviceServices& device() override { return *this; }
    void advanceMedia(double) override {}
    bool wantsDrawList() const override;
    void render(const DrawList& list) override;
    // The first screen's assets are preloaded into the module's file system there; the
    // page fetches the others into it, or keeps them itself (pictures), when needed.
    std::filesystem::path assetRoot() const override { return "/assets"; }
    bool assetAvailable(const std::filesystem::path& file) override;
    // The page has fetched or decoded a file, or given up on it.
    void assetArrived(const std::string& file);
    std::unique_ptr<PreferencesStore> preferencesStore(
        const std::optional<std::filesystem::path>& folder) override;

    // Device services.
    void vibrate() override;
    void playFullScreenMovie(const std::string& file, Color background, MovieControls controls,
                             MovieScaling scaling) override;
    std::string systemLanguage() override;
    void openUrl(const std::string& url) override;
    void setKeepScreenOn(bool keepOn) override;

  private:
    void refreshScreen();

    int context_ = 0;
    std::unique_ptr<GlPainter> painter_;
    WebAudio audio_;
    PointerInput input_;
    FrameTimer timer_;
    FramePacer pacer_;  // spaced as the desktop's frames
    std::function<void()> wakeHandler_;
    ScreenSize screen_;
    double frameSeconds_ = FrameTimer::kFirstFrameSeconds;
    bool visible_ = true;
    bool presenting_ = true;
    bool forceRedraw_ = true;
    bool movieWasActive_ = false;
    std::uint64_t lastSignature_ = 0;
};

}  // namespace flagtable
