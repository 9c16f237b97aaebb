/*
 * Runs the game's desktop side on SDL: window, mouse, touch and key events become one InputFrame a
 * poll, sound, movie and shake advance by the frame's time, and a scene is drawn only when its
 * picture differs from the last one. nextFrameTime stamps the start of a frame and pace measures
 * its sleep from that stamp, so the two belong in that order within a frame. Resizes, exposures
 * and movies ask for a new picture through forceRedraw_, which render clears once it has drawn.
 * The movie player is built on the renderer and the sound, the painter on the renderer, and the
 * destructor undoes them in reverse.
 */
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/hasher.h"
#include "platform/locale_names.h"
#include "platform/media_probe.h"
#include "platform/posix/asset_root.h"
#include "platform/posix/file_preferences_store.h"
#include "platform/runtime.h"
#include "platform/sdl/decoded_music.h"
#include "platform/sdl/gl_probe.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/movie_player.h"
#include "platform/sdl/page_prefault.h"
#include "platform/sdl/png_file.h"
#include "platform/sdl/resident_pages.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sound_library_errors.h"
#include "platform/sdl/window_background.h"

namespace flagtable {
namespace {

constexpr double kFramePeriod = kShortestFrameSeconds;
// vibrate loads shakeLeft_ with this and advanceMedia counts it down; shakeOffset divides by it
// again, so the shake fades evenly from full strength to none.
constexpr double kShakeSeconds = 0.35;
constexpr float kShakePixels = 10;

// SDL's own software renderer draws these flat shapes for less memory and a
// quicker start than GL drawn on the CPU.
void useSoftwareRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Otherwise SDL backs the window's pixels with a GL texture of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The app takes no typed text, yet SDL's X11 keyboard opens an input method,
// which parses the locale's whole compose table at every start; an empty one
// spares those milliseconds. A table the user names is kept.
void skipComposeTable() {
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

}  // namespace

// SDL counts y from the top and the pointer from the bottom, so y is turned over after scaling.
// With a 1280x720 window on a 2560x1440 drawable both scales are 2, and window pixel (0, 0)
// becomes (1, 1439). A window side of zero takes a scale of 1, which avoids the division.
Vec2 windowToPointer(float x, float y, ScreenSize window, ScreenSize drawable) {
    const float sx = window.width > 0 ? static_cast<float>(drawable.width) / window.width : 1.0f;
    const float sy = window.height > 0 ? static_cast<float>(drawable.height) / window.height : 1.0f;
    return {(x + 0.5f) * sx, static_cast<float>(drawable.height) - (y + 0.5f) * sy};
}

// An early return destroys the half-built backend; the destructor passes over the parts not made
// yet and still shuts SDL down.
std::unique_ptr<SdlBackend> SdlBackend::create(const SdlConfig& config, std::string& error) {
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    // Set first, because moviePath below finds the asset root through config_.
    backend->config_ = config;
    // The first scene's movie: its first picture decodes while SDL starts.
    MoviePlayer::PicturesOpening opening;
    if (!config.openingMovie.empty())
        opening = MoviePlayer::openPictures(backend->moviePath(config.openingMovie));
    // SDL keeps the screen awake by default; only the game's setting should.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Linear filtering for scaled textures. SDL reads the hint as a texture is created, so it has
    // to be set before the painter and the movie make theirs.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (config.software) useSoftwareRenderer();
    // Must run before SDL_Init, which starts the X11 keyboard.
    skipComposeTable();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // With high DPI allowed the drawable can have more pixels than the window has units, which is
    // why screen_ is kept apart from the window's own size.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    backend->window_ =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         config.window.width, config.window.height, flags);
    if (!backend->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    clearWindowToBlack(backend->window_);
    const Uint32 vsync = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // SDL also takes this hint from the environment. A driver named there stands, and GL is probed
    // only when none is named.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software =
        config.software || ((!chosen || !*chosen) && glWouldBeSoftware(backend->window_));
    // The probe needs the window, so its verdict comes too late for the call before SDL_Init; the
    // hints still act here, as the renderer is not made yet.
    if (software) useSoftwareRenderer();
    if (!software)
        backend->renderer_ =
            SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    // Reached by choice and also when the accelerated renderer could not be made.
    if (!backend->renderer_)
        backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!backend->renderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    // Asked of the renderer that was really made, since the fallback above may have changed its
    // kind. softwareWindow_ decides on prefaulting, partial presents and what warmUp sends.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(backend->renderer_, &info) == 0) {
        backend->rendererName_ = info.name;
        backend->softwareWindow_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    backend->refreshScreen();
    // The pages count as warm from now; left at zero, they would seem to have been cold since the
    // counter began.
    backend->lastWarmed_ = SDL_GetPerformanceCounter();
    if (backend->softwareWindow_) {
        // The first picture would otherwise fault in each of the window's pages as it draws.
        if (SDL_Surface* pixels = SDL_GetWindowSurface(backend->window_))
            backend->windowPixelsReady_ = prefaultForWriting(
                pixels->pixels, static_cast<std::size_t>(pixels->pitch) * pixels->h);
    }

    std::string audioError;
    if (config.audio) quietSoundLibraryErrors();
    // An empty folder is handed on empty: joined with the music folder's name it would turn into a
    // path relative to the working directory.
    const auto folder = programFolder();
    backend->audio_ = std::make_unique<MixerAudio>(
        config.audio ? MixerAudio::Output::Devices : MixerAudio::Output::Silent, audioError,
        folder.empty() ? folder : folder / kDecodedMusicFolder);
    // Missing sound does not stop the start. audio_ exists either way, so voices are still made
    // through it.
    if (config.audio && !backend->audio_->audible())
        SDL_Log("flagtable: no sound (%s); playing silent", audioError.c_str());
    backend->painter_ = std::make_unique<ScenePainter>(backend->renderer_);
    backend->movie_ = std::make_unique<MoviePlayer>(backend->renderer_, *backend->audio_);
    backend->movie_->setOpensInBackground(config.movieOpensInBackground);
    backend->movie_->prepare(std::move(opening));
    SDL_EnableScreenSaver();
    return backend;
}

// Users go before what they use: the movie before the sound and the renderer, the renderer before
// its window, and SDL last.
SdlBackend::~SdlBackend() {
    // The worker is busy in the window's own pixels, so it has to finish before the window goes.
    if (windowPixelsReady_.valid()) windowPixelsReady_.wait();
    movie_.reset();
    painter_.reset();
    audio_.reset();
    // The hour means as long as it takes: the worker that opens the haptics must be done before
    // SDL_Quit. If vibrate was never called there is no worker and this returns at once.
    if (SDL_Haptic* haptic = openedHaptic(std::chrono::hours(1))) SDL_HapticClose(haptic);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// A failed query or an empty size leaves the last good size in place, so a window without area
// does not bring screen_ to zero.
void SdlBackend::refreshScreen() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) screen_ = {w, h};
}

double SdlBackend::nextFrameTime() {
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first call has no earlier tick to measure from and reports one frame period. Later,
    // 16,000,000 ticks at a frequency of 1,000,000,000 give 0.016 s.
    const double seconds =
        lastTick_ == 0 ? kFramePeriod
                       : static_cast<double>(now - lastTick_) / SDL_GetPerformanceFrequency();
    // Two stamps, because waitWhileMinimized moves lastTick_ alone to hide the pause from the next
    // frame's length, while pace counts from frameStart_.
    lastTick_ = frameStart_ = now;
    return seconds;
}

// Empties the event queue into one frame of input. `began` lives for this call only; pointer_,
// pointerDown_ and finger_ carry over to the next.
InputFrame SdlBackend::pollInput() {
    bool began = false;
    SDL_Event e;
    ScreenSize window;
    SDL_GetWindowSize(window_, &window.width, &window.height);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quitPending_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        refreshScreen();
                        // Read again at once, so that clicks later in the same queue are converted
                        // with the new size.
                        SDL_GetWindowSize(window_, &window.width, &window.height);
                        forceRedraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimized_ = false;
                        forceRedraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        forceRedraw_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events; their mouse copies are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                pointer_ = windowToPointer(static_cast<float>(e.button.x),
                                           static_cast<float>(e.button.y), window, screen_);
                pointerDown_ = began = true;
                break;
            case SDL_MOUSEBUTTONUP:
                // While a finger holds the press, the mouse can neither end it nor, below, move
                // the pointer.
                if (e.button.which != SDL_TOUCH_MOUSEID && !finger_) pointerDown_ = false;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
                pointer_ = windowToPointer(static_cast<float>(e.motion.x),
                                           static_cast<float>(e.motion.y), window, screen_);
                break;
            case SDL_FINGERDOWN:
                // One finger steers at a time; others are ignored until it lifts.
                if (finger_) break;
                finger_ = e.tfinger.fingerId;
                // SDL gives touches as fractions from the top-left. On a 1280x720 screen (0.25,
                // 0.25) becomes (320, 540), counted from the bottom.
                pointer_ = {e.tfinger.x * screen_.width, (1 - e.tfinger.y) * screen_.height};
                pointerDown_ = began = true;
                break;
            case SDL_FINGERMOTION:
                if (finger_ == e.tfinger.fingerId)
                    pointer_ = {e.tfinger.x * screen_.width, (1 - e.tfinger.y) * screen_.height};
                break;
            case SDL_FINGERUP:
                if (finger_ == e.tfinger.fingerId) {
                    finger_.reset();
                    pointerDown_ = false;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                // pointerDown_ is not set, so a press by the space bar lasts a single frame.
                if (e.key.keysym.sym == SDLK_SPACE) began = true;  // where the pointer is
                // SDL's desktop full screen includes this flag's bit, so the test holds for both
                // kinds of full screen.
                if (e.key.keysym.sym == SDLK_ESCAPE &&
                    (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
                    SDL_SetWindowFullscreen(window_, 0);
                break;
            default:
                break;
        }
    }
    // Taken after the events, so its place wins over theirs, and emptied as it is read, so it taps
    // once.
    if (queuedTap_) {
        pointer_ = *std::exchange(queuedTap_, std::nullopt);
        began = true;
    }
    // A movie that cannot be cancelled swallows the tap too, so pressBegan stays false for the
    // scene behind it.
    if (began && movie_->active()) {
        // The tap that ends the movie goes no further.
        if (movie_->cancellable()) movie_->stop();
        began = false;
        forceRedraw_ = true;
    }
    InputFrame frame;
    frame.pressBegan = began;
    // A press and its release may both arrive in one poll, leaving pointerDown_ false; `began`
    // still gives the game one pressed frame.
    frame.pressed = began || pointerDown_;
    frame.pointer = pointer_;
    // Once set, quitPending_ is not cleared, so each later frame repeats the request.
    frame.quit = quitPending_;
    return frame;
}

void SdlBackend::resizeScreen(ScreenSize size) {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
    SDL_SetWindowSize(window_, size.width, size.height);
    // The renderer takes its new size from the window's events.
    SDL_PumpEvents();
    // The size event may still be queued for pollInput, so the new size is read here for callers
    // that draw before the next poll.
    refreshScreen();
    SDL_RenderSetViewport(renderer_, nullptr);
    forceRedraw_ = true;
}

// Other events are taken off the queue here and do not reach pollInput; a resize among them is
// made good by refreshScreen at the end. The timeout has the loop look at its conditions again
// every quarter of a second.
void SdlBackend::waitWhileMinimized() {
    while (minimized_ && !quitPending_) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        if (e.type == SDL_QUIT) quitPending_ = true;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                          e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                                          e.window.event == SDL_WINDOWEVENT_SHOWN)) {
            minimized_ = false;
        }
    }
    // The time spent minimized does not count as a frame.
    lastTick_ = SDL_GetPerformanceCounter();
    refreshScreen();
    forceRedraw_ = true;
}

bool SdlBackend::ownPictureMoving() const {
    return movie_->active() || shakeLeft_ > 0 || forceRedraw_;
}

bool SdlBackend::pace(double secondsUntilDue) {
    const double elapsed = secondsSince(frameStart_);
    // This short sleep does not wake for events; they wait for the next pollInput.
    if (secondsUntilDue <= kFramePeriod || ownPictureMoving()) {
        const double left = kFramePeriod - elapsed;
        // The cast drops the fraction: 10.4 ms left sleeps 10 ms, and a rest of 1 ms or less is
        // not slept at all.
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
        return false;
    }
    // Nothing is due, so only an event ends the sleep. Given null, SDL leaves that event in the
    // queue for pollInput.
    if (std::isinf(secondsUntilDue)) {
        SDL_WaitEvent(nullptr);
        return true;
    }
    // Worked out anew at each call, as time passes between them. The cap is 2147483 seconds,
    // nearly 25 days, so that the milliseconds in waitForEvent still fit an int.
    const auto left = [&] {
        return std::min(secondsUntilDue - secondsSince(frameStart_),
                        static_cast<double>(std::numeric_limits<int>::max() / 1000));
    };
    // A long sleep is split in two: up to the warming, then the rest. An event in the first part
    // ends the sleep without warming.
    if (const auto beforeWarming = secondsBeforeWarming(left(), secondsSince(lastWarmed_))) {
        if (waitForEvent(*beforeWarming)) return true;
        warmUp();
    }
    // What was slept and what the warming took are already off this rest; if nothing is left, it
    // returns at once.
    waitForEvent(left());
    return true;
}

void SdlBackend::warmUp() {
    touchResidentPages();
    // A still window's pixels on the display server are untouched between
    // frames that change a small part of it: sent again whole, they cost the
    // next frame's present nothing more than its own.
    if (softwareWindow_ && framesDrawn_ > 0) SDL_UpdateWindowSurface(window_);
    lastWarmed_ = SDL_GetPerformanceCounter();
}

// 0.0161 s waits 17 ms. Zero and negative times are caught before SDL, which would take a timeout
// of -1 as waiting without end.
bool SdlBackend::waitForEvent(double seconds) {
    // Rounded up: the frame lands on the due time or just after, never before it.
    return seconds > 0 &&
           SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
}

double SdlBackend::secondsSince(std::uint64_t tick) {
    return static_cast<double>(SDL_GetPerformanceCounter() - tick) / SDL_GetPerformanceFrequency();
}

std::unique_ptr<AudioVoice> SdlBackend::createVoice(const std::string& clipFile) {
    return audio_->createVoice(clipFile);
}

std::optional<ImageInfo> SdlBackend::probeImage(const std::string& file) {
    // The pictures are PNG files, the only kind loadPng reads.
    const auto size = pngSize(file);
    if (!size) return std::nullopt;
    return ImageInfo{static_cast<int>(size->width), static_cast<int>(size->height)};
}

void SdlBackend::advanceMedia(double seconds) {
    frameLog_.advance(seconds);
    audio_->advance(seconds);
    movie_->advance(seconds);
    if (shakeLeft_ > 0) {
        // Stopping at exactly zero makes shakeOffset return no offset, so the scene comes to rest
        // in its true place.
        shakeLeft_ = std::max(0.0, shakeLeft_ - seconds);
        shakeTime_ += seconds;
    }
}

// The height swings half as far as the width, and at another rate. At 0.07 s into a shake 0.28 s
// are left, the amplitude is 10 * 0.8 = 8 pixels and the offset about (2.9, 1.0).
Vec2 SdlBackend::shakeOffset() const {
    if (shakeLeft_ <= 0) return {};
    const float amplitude = kShakePixels * static_cast<float>(shakeLeft_ / kShakeSeconds);
    const auto t = static_cast<float>(shakeTime_);
    return {std::sin(t * 95.0f) * amplitude, std::cos(t * 71.0f) * amplitude * 0.5f};
}

// In both cases where this is false, render returns without looking at the list, so the caller
// need not build one.
bool SdlBackend::wantsDrawList() const {
    return drawing_ && !movie_->active();
}

// Has three courses: a movie's picture, the one frame after a movie that only prepares the scene,
// and the scene itself, drawn when its signature has changed or a redraw is forced.
void SdlBackend::render(const DrawList& list) {
    if (!drawing_) return;
    const FrameTimeLog::Timing timing(frameLog_);
    if (movie_->active()) {
        if (forceRedraw_ || movie_->pictureNumber() != lastMoviePicture_) {
            movie_->draw(screen_.width, screen_.height);
            // The movie has painted over the window, so what the painter remembers of its contents
            // no longer holds.
            painter_->forget();
            SDL_RenderPresent(renderer_);
            lastMoviePicture_ = movie_->pictureNumber();
            forceRedraw_ = false;
            ++framesDrawn_;
        } else {
            painter_->makeTargetsFor(screen_);
            ++framesSkipped_;
        }
        // The scene comes back in full when the movie ends.
        lastSignature_ = 0;
        sceneReturning_ = true;
        return;
    }
    const Vec2 shake = shakeOffset();
    // Cleared as it is read, so one frame goes to preparing. lastSignature_ is still 0 from the
    // movie, which makes the next frame draw.
    if (std::exchange(sceneReturning_, false)) {
        // Made ready under the movie's last picture, it is drawn in the next frame.
        painter_->prepare(list, shake);
        ++framesSkipped_;
        return;
    }
    // The shake is part of the signature: an unchanged scene is drawn again as it moves, and once
    // more when the offset returns to zero.
    Hasher picture(list.signature);
    picture.add(shake);
    if (!forceRedraw_ && picture.value() == lastSignature_) {
        ++framesSkipped_;
        return;
    }
    // The window's pixels may be gone (exposed, resized, restored).
    if (forceRedraw_) painter_->forget();
    painter_->draw(list, shake);
    presentChanges(painter_->drawnRects());
    lastSignature_ = picture.value();
    forceRedraw_ = false;
    ++framesDrawn_;
}

void SdlBackend::presentChanges(const std::vector<PixelRect>& changed) {
    // Other renderers may lose the back buffer's contents at a present, so they show whole frames.
    if (!softwareWindow_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The software renderer draws into the window's own pixels: only the
    // parts that changed need sending to the screen.
    SDL_RenderFlush(renderer_);
    presented_.clear();
    for (const PixelRect& r : changed) presented_.push_back({r.x, r.y, r.w, r.h});
    if (presented_.empty()) return;
    // If sending the parts fails, the whole picture is presented instead.
    if (SDL_UpdateWindowSurfaceRects(window_, presented_.data(),
                                     static_cast<int>(presented_.size())) != 0)
        SDL_RenderPresent(renderer_);
}

// Draws what the screen should show now, even with drawing switched off, and leaves presenting to
// the caller. The signature and counters that render uses stay as they were.
void SdlBackend::drawFrame(Runtime& runtime) {
    if (movie_->active()) {
        movie_->draw(screen_.width, screen_.height);
        painter_->forget();
    } else {
        painter_->draw(runtime.drawList(), shakeOffset());
    }
}

std::filesystem::path SdlBackend::assetRoot() const {
    return config_.assetRoot.empty() ? assetRootBesideProgram() : config_.assetRoot;
}

std::unique_ptr<PreferencesStore> SdlBackend::preferencesStore(
    const std::optional<std::filesystem::path>& folder) {
    return std::make_unique<FilePreferencesStore>(
        folder.value_or(FilePreferencesStore::defaultFolder()) / FilePreferencesStore::kFileName);
}

// Rows follow each other without padding, four bytes a pixel. An empty result means the read
// failed.
std::vector<std::uint32_t> SdlBackend::readPixels() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screen_.width) * screen_.height);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             screen_.width * 4) != 0)
        pixels.clear();
    return pixels;
}

std::vector<std::uint32_t> SdlBackend::capture(Runtime& runtime) {
    drawFrame(runtime);
    return readPixels();
}

bool SdlBackend::saveScreenshot(Runtime& runtime, const std::filesystem::path& file,
                                std::string& error) {
    drawFrame(runtime);
    // Read before presenting, because a present leaves the back buffer's contents undefined.
    std::vector<std::uint32_t> pixels = readPixels();
    SDL_RenderPresent(renderer_);
    if (pixels.empty()) {
        error = SDL_GetError();
        return false;
    }
    // The surface borrows the vector's memory instead of copying it, so `pixels` must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), screen_.width, screen_.height, 32,
                                           screen_.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const bool saved = savePng(surface, file.string(), error);
    SDL_FreeSurface(surface);
    return saved;
}

// The picture shakes with or without a haptic device, and a call during a shake starts it over at
// full strength. haptic_ stays valid after the first call, even when it holds null, so the search
// for a device runs once.
void SdlBackend::vibrate() {
    shakeLeft_ = kShakeSeconds;
    shakeTime_ = 0;
    if (!haptic_.valid()) {
        // Starting SDL's haptics looks through the system's input devices:
        // milliseconds, on a worker, which also plays this first rumble.
        haptic_ = std::async(std::launch::async, [] {
            SDL_Haptic* haptic = openHaptic();
            if (haptic) rumble(haptic);
            // SDL keeps its error text per thread and frees it itself only on threads it started.
            SDL_TLSCleanup();
            return haptic;
        });
        return;
    }
    // One that comes while the haptics still start goes without its rumble.
    if (SDL_Haptic* haptic = openedHaptic(std::chrono::seconds(0))) rumble(haptic);
}

// Tries device 0 only. One that opens but cannot rumble is closed again, so the result is either
// ready to rumble or null. SDL_NumHaptics is negative on an error, which the comparison also
// covers.
SDL_Haptic* SdlBackend::openHaptic() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() <= 0) return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpen(0);
    if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
        SDL_HapticClose(haptic);
        return nullptr;
    }
    return haptic;
}

void SdlBackend::rumble(SDL_Haptic* haptic) {
    // 60% strength for 300 ms, a little shorter than the shake on screen.
    SDL_HapticRumblePlay(haptic, 0.6f, 300);
}

// Null can mean no vibration yet, a device still opening, or no usable device. A shared future can
// be read again and again, so each rumble fetches the device from here.
SDL_Haptic* SdlBackend::openedHaptic(std::chrono::nanoseconds wait) const {
    if (!haptic_.valid() || haptic_.wait_for(wait) != std::future_status::ready) return nullptr;
    return haptic_.get();
}

// The movies folder wins over the asset root. The test is for the picture file belonging to a
// candidate, but the candidate's own path is returned. With the error code a failed lookup counts
// as absent instead of throwing, and a name found nowhere comes back as given.
std::filesystem::path SdlBackend::moviePath(const std::string& file) const {
    std::error_code ec;
    for (const auto& candidate : {assetRoot() / "movies" / file, assetRoot() / file}) {
        if (std::filesystem::is_regular_file(MoviePlayer::pictureFile(candidate), ec))
            return candidate;
    }
    return file;
}

void SdlBackend::playFullScreenMovie(const std::string& file, Color background,
                                     MovieControls controls, MovieScaling scaling) {
    movie_->start(moviePath(file), background, controls, scaling);
    // A new movie's picture number may equal the last one drawn from an earlier movie; forcing the
    // draw shows it all the same.
    forceRedraw_ = true;
}

// Finds the path as playFullScreenMovie does, so the player is given the same one both times.
void SdlBackend::prepareMovie(const std::string& file) {
    movie_->prepare(moviePath(file));
}

// An override wins. Otherwise the first of SDL's locales, its most preferred, is named, and
// without one the answer is "Unknown". The list is a single allocation, freed in one call.
std::string SdlBackend::systemLanguage() {
    if (language_) return *language_;
    std::string name = "Unknown";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) name = languageNameForLocale(locales[0].language);
        SDL_free(locales);
    }
    return name;
}

void SdlBackend::openUrl(const std::string& url) {
    // Only web links; SDL starts the system's opener without a shell.
    if (!url.starts_with("https://") && !url.starts_with("http://")) return;
    if (SDL_OpenURL(url.c_str()) != 0)
        SDL_Log("flagtable: cannot open %s: %s", url.c_str(), SDL_GetError());
}

void SdlBackend::setKeepScreenOn(bool keepOn) {
    if (keepOn) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

// This and the calls below need no null checks: create hands out a backend only once its sound,
// painter and movie player exist.
bool SdlBackend::audible() const {
    return audio_->audible();
}
bool SdlBackend::movieActive() const {
    return movie_->active();
}
std::uint64_t SdlBackend::atlasUploads() const {
    return painter_->atlasUploads();
}
std::size_t SdlBackend::spriteTexturesHeld() const {
    return painter_->texturesHeld();
}
void SdlBackend::setWorldCache(bool on) {
    painter_->setWorldCache(on);
}
bool SdlBackend::worldFromCache() const {
    return painter_->worldFromCache();
}

}  // namespace flagtable
