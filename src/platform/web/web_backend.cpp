/*
 * Joins the game's backend calls to the browser page, through small JavaScript functions in one
 * direction and exported C functions in the other. The page's events come in through `current` and
 * change input, visibility or assets, then wake the pacer and call the wake handler so that a
 * frame can follow. On a visible frame beginFrame() takes the time and the canvas size, and
 * render() paints only if the list's signature changed or forceRedraw_ is set. Without a WebGL
 * context there is no painter, and render() draws nothing.
 */
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>

#include "platform/draw_list.h"
#include "platform/media_probe.h"
#include "platform/runtime.h"
#include "platform/web/gl_painter.h"
#include "platform/web/web_language.h"
#include "platform/web/web_preferences_store.h"

namespace flagtable {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kVibrateMs = 300;

// The page's listeners reach the one backend through these.
WebBackend* current = nullptr;

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, ft_listen, (), { flagtableWeb.listen(document.getElementById('canvas')); });
EM_JS(int, ft_movie_active, (), { return flagtableWeb.movie !== null; });
EM_JS(void, ft_play_movie,
      (const char* path, const char* background, const char* fit, int cancellable), {
          flagtableWeb.playMovie(UTF8ToString(path), UTF8ToString(background), UTF8ToString(fit),
                                 cancellable);
      });
// The caller owns the returned string and has to free it.
EM_JS(char*, ft_language_tag, (), {
    const tags = navigator.languages && navigator.languages.length ? navigator.languages
                                                                   : [navigator.language];
    return flagtableWeb.newString(String(tags[0] || 'en'));
});
EM_JS(void, ft_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(void, ft_open_url, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener'); });
EM_JS(void, ft_keep_on, (int on), { flagtableWeb.setKeepOn(!!on); });
// Pointers are byte addresses while HEAP32 counts four-byte ints, hence the shift: address 1024 is
// element 256. Both outputs are left untouched when the page has no entry for the file.
EM_JS(int, ft_picture_size, (const char* file, int* width, int* height), {
    const entry = flagtableWeb.pictureInfo(UTF8ToString(file));
    if (!entry) return 0;
    HEAP32[width >> 2] = entry.width;
    HEAP32[height >> 2] = entry.height;
    return 1;
});
EM_JS(int, ft_catalogued, (const char* file), { return flagtableWeb.assets.has(UTF8ToString(file)); });
// clang-format on

const char* objectFit(MovieScaling scaling) {
    switch (scaling) {
        case MovieScaling::None:
            return "none";
        case MovieScaling::AspectFit:
            return "contain";
        case MovieScaling::AspectFill:
            return "cover";
        case MovieScaling::Fill:
            return "fill";
    }
    // Reached only by a value that none of the cases names.
    return "contain";
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void flagtable_pointer(int kind, int id, double cssX, double cssY) {
    if (current) current->pointerEvent(kind, id, cssX, cssY);
}
EMSCRIPTEN_KEEPALIVE void flagtable_visibility(int visible) {
    if (current) current->setVisible(visible != 0);
}
EMSCRIPTEN_KEEPALIVE void flagtable_asset_arrived(const char* file) {
    if (current) current->assetArrived(file);
}
EMSCRIPTEN_KEEPALIVE void flagtable_wake() {
    if (current) current->wake();
}
}

WebBackend::WebBackend() : pacer_(kShortestFrameSeconds) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.minorVersion = 0;
    // Makes the canvas opaque, so the page behind it does not show through, whatever alpha is
    // drawn.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = true;
    // Older phones and tablets have WebGL1 only, which the painter draws with too.
    for (const int major : {2, 1}) {
        // After the loop this still holds the version that worked, which the WebGL1 message below
        // tests.
        attributes.majorVersion = major;
        context_ = emscripten_webgl_create_context(kCanvas, &attributes);
        if (context_ > 0) break;
    }
    if (context_ > 0) {
        if (attributes.majorVersion == 1)
            std::fprintf(stderr, "flagtable: no WebGL2; using WebGL1\n");
        emscripten_webgl_make_context_current(context_);
        painter_ = std::make_unique<GlPainter>();
    } else {
        std::fprintf(stderr, "flagtable: no WebGL2 (%d); nothing will be drawn\n", context_);
    }
    refreshScreen();
    // Set before ft_listen(), so that an event from the new listeners already finds the backend.
    current = this;
    ft_listen();
}

WebBackend::~WebBackend() {
    // Cleared first, so later calls from the page do nothing. The painter then goes before the
    // context it was made in.
    current = nullptr;
    painter_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebBackend::refreshScreen() {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    // A canvas without a size counts as 1 by 1, so neither side of the screen is reported as 0.
    const ScreenSize now{std::max(1, w), std::max(1, h)};
    if (now == screen_) return;
    screen_ = now;
    forceRedraw_ = true;
}

bool WebBackend::beginFrame(double timestampMs) {
    if (!visible_) return false;
    frameSeconds_ = timer_.next(timestampMs);
    refreshScreen();
    return true;
}

void WebBackend::setVisible(bool visible) {
    visible_ = visible;
    // The hidden time is no frame's: the next one starts afresh and draws.
    timer_.restart();
    forceRedraw_ = true;
    wake();
}

void WebBackend::wake() {
    pacer_.wake();
    if (wakeHandler_) wakeHandler_();
}

bool WebBackend::busy() const {
    return ft_movie_active();
}

void WebBackend::pointerEvent(int kind, int id, double cssX, double cssY) {
    const Vec2 at = cssToPointer(cssX, cssY, emscripten_get_device_pixel_ratio(), screen_.height);
    switch (kind) {
        case 0:
            input_.down(id, at);
            break;
        case 1:
            input_.move(id, at);
            break;
        // Any kind other than 0 and 1 lifts the pointer, and the position is not used for that.
        default:
            input_.up(id);
            break;
    }
    wake();
}

std::optional<ImageInfo> WebBackend::probeImage(const std::string& file) {
    int width = 0, height = 0;
    // The page's own entry is asked first, as a picture the page keeps itself may have no file
    // here whose PNG size could be read.
    if (ft_picture_size(file.c_str(), &width, &height)) return ImageInfo{width, height};
    const auto size = pngSize(file);
    if (!size) return std::nullopt;
    return ImageInfo{static_cast<int>(size->width), static_cast<int>(size->height)};
}

bool WebBackend::assetAvailable(const std::filesystem::path& file) {
    return ft_catalogued(file.c_str()) || Backend::assetAvailable(file);
}

void WebBackend::assetArrived(const std::string& file) {
    audio_.fileArrived(file);
    // Forced rather than left to the signature, so that a picture missing from the last drawn
    // frame appears even if the list itself stays the same.
    forceRedraw_ = true;
    wake();
}

bool WebBackend::wantsDrawList() const {
    return presenting_ && painter_ && !ft_movie_active();
}

void WebBackend::render(const DrawList& list) {
    const bool movie = ft_movie_active();
    // The scene comes back in full when the movie ends.
    if (movieWasActive_ && !movie) forceRedraw_ = true;
    movieWasActive_ = movie;
    if (!presenting_ || !painter_ || movie) return;
    // forceRedraw_ is cleared only after a draw, so a request made during a movie or with
    // presenting off waits for the next list that is painted.
    if (!forceRedraw_ && list.signature == lastSignature_) return;
    painter_->draw(list);
    lastSignature_ = list.signature;
    forceRedraw_ = false;
}

std::unique_ptr<PreferencesStore> WebBackend::preferencesStore(
    const std::optional<std::filesystem::path>&) {
    return std::make_unique<WebPreferencesStore>();
}

void WebBackend::vibrate() {
    ft_vibrate(kVibrateMs);
}

void WebBackend::playFullScreenMovie(const std::string& file, Color background,
                                     MovieControls controls, MovieScaling scaling) {
    std::error_code ec;
    for (const auto& path : {assetRoot() / "movies" / file, assetRoot() / file}) {
        // The movies folder wins over the asset root. Passing the error code keeps a path that
        // cannot be examined from throwing; it counts as not there.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        char colour[64];
        // Channels from 0 to 1 become 0 to 255 with the fraction cut off: 0.5 gives 127.
        std::snprintf(colour, sizeof colour, "rgb(%d,%d,%d)", static_cast<int>(background.r * 255),
                      static_cast<int>(background.g * 255), static_cast<int>(background.b * 255));
        ft_play_movie(path.c_str(), colour, objectFit(scaling), controls != MovieControls::Hidden);
        return;
    }
    std::fprintf(stderr, "flagtable: no movie %s\n", file.c_str());
}

std::string WebBackend::systemLanguage() {
    char* tag = ft_language_tag();
    // The name is worked out from the tag's memory, so this has to come before the free.
    std::string name = gameLanguageForTag(tag);
    std::free(tag);
    return name;
}

void WebBackend::openUrl(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return;
    ft_open_url(url.c_str());
}

void WebBackend::setKeepScreenOn(bool keepOn) {
    ft_keep_on(keepOn);
}

}  // namespace flagtable
