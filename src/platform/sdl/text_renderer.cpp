/*
 * Lays out label text with SDL_ttf and keeps each result as a texture. `get` builds a key from the
 * whole request and calls `render` only when the cache lacks it. `render` splits the text's styled
 * spans into words, wraps them into lines of segments, draws the segments onto one surface and
 * uploads that. Fonts are opened on first use and kept until destruction, while texts are dropped
 * by `endFrame` once they have gone unused for long enough.
 */
#include "platform/sdl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/rich_text.h"

namespace flagtable {
namespace {

// A text last asked for at frame 10 goes when `frame_` reaches 131.
constexpr std::uint64_t kKeepUnusedFrames = 120;

// The smallest piece that wrapping moves. `span` is an index into the spans; a `lineBreak` word
// has no text and only ends the line.
struct Word {
    std::size_t span = 0;
    std::string text;  // with its trailing spaces
    bool lineBreak = false;
};

// Neighbouring words of one span on one line, joined so that they are drawn in a single call with
// one font and colour.
struct Segment {
    std::size_t span = 0;
    std::string text;
};

struct Line {
    std::vector<Segment> segments;
    int width = 0;  // without the trailing spaces
};

// A word ends where text follows spaces, at a newline, or at the end of its span. "red  flag\nx"
// gives "red  ", "flag", a break and "x". Tabs become single spaces, and leading spaces form a
// word of their own.
std::vector<Word> splitWords(const std::vector<TextSpan>& spans) {
    std::vector<Word> words;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        Word word{s, {}, false};
        bool inSpaces = false;
        for (char ch : spans[s].text) {
            if (ch == '\n') {
                words.push_back(std::exchange(word, Word{s, {}, false}));
                words.push_back(Word{s, {}, true});
                inSpaces = false;
                continue;
            }
            const bool space = ch == ' ' || ch == '\t';
            if (!space && inSpaces) words.push_back(std::exchange(word, Word{s, {}, false}));
            inSpaces = space;
            word.text += space ? ' ' : ch;
        }
        words.push_back(std::move(word));
    }
    // Newlines at the start of a span or next to each other leave empty words behind; the breaks
    // themselves must stay.
    std::erase_if(words, [](const Word& w) { return !w.lineBreak && w.text.empty(); });
    return words;
}

// In pixels; a missing font, an empty text or a failed measurement counts as 0.
int measure(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string withoutTrailingSpaces(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::filesystem::path fontFolder)
    : renderer_(renderer), fontFolder_(std::move(fontFolder)) {
    ttfReady_ = TTF_Init() == 0;
}

TextRenderer::~TextRenderer() {
    for (auto& [key, entry] : cache_) SDL_DestroyTexture(entry.text.texture);
    for (auto& [key, f] : fonts_) {
        // Fonts have to be closed before TTF_Quit shuts the library down.
        if (f) TTF_CloseFont(f);
    }
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextRenderer::font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (ttfReady_) {
        const auto file = fontFolder_ / (bold ? "NotoSans-Bold.ttf" : "NotoSans-Regular.ttf");
        f = TTF_OpenFont(file.c_str(), pixelSize);
    }
    // A font that failed to open is kept as null, so the file is not tried again for every text.
    fonts_[key] = f;
    return f;
}

const TextTexture* TextRenderer::get(const TextRequest& request) {
    if (request.text.empty()) return nullptr;
    std::string key = request.text;
    // The zero byte parts the text from the settings, so that a text ending in something like
    // "24b" is not mistaken for another text's settings. The letters between the numbers keep
    // those apart.
    key += '\0';
    key += std::to_string(request.pixelSize) + (request.bold ? "b" : "r") +
           (request.rich ? "R" : "P") + std::to_string(static_cast<int>(request.align)) + "w" +
           std::to_string(request.wrapWidth);
    auto it = cache_.find(key);
    // A failed rendering is cached too and gives null until its entry is dropped.
    if (it == cache_.end()) it = cache_.emplace(std::move(key), Entry{render(request), 0}).first;
    it->second.lastUsed = frame_;
    // Adding to an unordered_map does not move its elements, so the pointer holds until `endFrame`
    // drops the entry.
    return it->second.text.texture ? &it->second.text : nullptr;
}

void TextRenderer::endFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kKeepUnusedFrames) {
            SDL_DestroyTexture(it->second.text.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

TextTexture TextRenderer::render(const TextRequest& request) {
    ++rendered_;
    const int px = std::clamp(request.pixelSize, 1, 512);
    const std::vector<TextSpan> spans =
        request.rich ? parseRichText(request.text, request.bold)
                     : std::vector<TextSpan>{{request.text, request.bold, {}}};
    // Needed even when all the spans are bold, since its line skip spaces the lines.
    TTF_Font* regular = font(px, false);
    if (!regular) return {};
    const auto fontOf = [&](std::size_t span) {
        return spans[span].bold ? font(px, true) : regular;
    };

    // Greedy wrapping: a word moves to the next line when it would cross the width.
    std::vector<Line> lines(1);
    int lineWidth = 0;
    for (const Word& word : splitWords(spans)) {
        if (word.lineBreak) {
            lines.emplace_back();
            lineWidth = 0;
            continue;
        }
        TTF_Font* f = fontOf(word.span);
        const int full = measure(f, word.text);
        // Spaces at a line's end may hang over the edge. With a wrap width of 100 and 60 used, a
        // word 45 wide with its space and 40 without still fits, and the next visible word wraps.
        const int visible = measure(f, withoutTrailingSpaces(word.text));
        Line* line = &lines.back();
        // A word wider than the wrap width stays whole on a line of its own, because an empty line
        // is never left for another.
        if (request.wrapWidth > 0 && !line->segments.empty() &&
            lineWidth + visible > request.wrapWidth) {
            line = &lines.emplace_back();
            lineWidth = 0;
        }
        if (!line->segments.empty() && line->segments.back().span == word.span) {
            line->segments.back().text += word.text;
        } else {
            line->segments.push_back({word.span, word.text});
        }
        // Set anew by each word, so only the last word's trailing spaces are left out of the width
        // used for alignment.
        line->width = lineWidth + visible;
        lineWidth += full;
    }

    const int lineSkip = TTF_FontLineSkip(regular);
    // At least 1 by 1, so that a text with nothing visible still gets a surface.
    int width = 1;
    for (const Line& line : lines) width = std::max(width, line.width);
    const int height = std::max(1, lineSkip * static_cast<int>(lines.size()));
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) return {};
    SDL_FillRect(canvas, nullptr, 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // In a canvas 200 wide, a line of 120 starts at 0, 80 or 40 for left, right or centre.
        int x = request.align == TextAlign::Left    ? 0
                : request.align == TextAlign::Right ? width - line.width
                                                    : (width - line.width) / 2;
        for (const Segment& segment : line.segments) {
            const TextSpan& span = spans[segment.span];
            const Color c = span.color.value_or(Color{});
            const auto byte = [](float v) {
                return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
            };
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(fontOf(segment.span), segment.text.c_str(),
                                       SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
            if (!glyphs) continue;
            // Copied, not blended: blending onto the clear canvas would darken the edges.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            // SDL_BlitSurface writes the clipped rectangle back into `at`, so the pen position is
            // kept apart in `x`. Trailing spaces that reach past the canvas are clipped.
            SDL_Rect at{x, static_cast<int>(l) * lineSkip, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, canvas, &at);
            x += glyphs->w;
            SDL_FreeSurface(glyphs);
        }
    }
    TextTexture result;
    result.texture = SDL_CreateTextureFromSurface(renderer_, canvas);
    result.width = width;
    result.height = height;
    SDL_FreeSurface(canvas);
    if (result.texture) SDL_SetTextureBlendMode(result.texture, SDL_BLENDMODE_BLEND);
    return result;
}

}  // namespace flagtable
