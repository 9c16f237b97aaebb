/*
 * Turns a layout request into glyph quads: build makes spans and a glyph run from the text, fit
 * breaks the run into lines and may lower the size, and placeGlyphs positions each glyph,
 * rasterizing into the shared atlas those it lacks. Typesetter::layout caches results by request,
 * and endFrame drops entries that have gone unused. The atlas generation ties the two together: a
 * layout's rects hold only while the generation it recorded is still the atlas's own.
 */
#include "platform/typesetter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/glyph_run.h"
#include "platform/line_breaker.h"
#include "platform/rich_text.h"

namespace flagtable {
namespace {

constexpr std::uint64_t kKeepUnusedFrames = 120;
// A few glyphs larger than this would fill the whole atlas.
constexpr int kLargestPixelSize = 512;

// Whole pixels, rounded up, so baselines fall on pixel rows and lines sit as far
// apart as hinted fonts set them.
struct LineMetrics {
    int ascent = 0;
    int skip = 0;
};

LineMetrics lineMetrics(const FontFace& face, int pixelSize, float spacing) {
    const FontMetrics m = face.metrics(static_cast<float>(pixelSize));
    // An ascent of 14.2 becomes 15, and a line skip of 18.4 at spacing 1.2 becomes 23. A negative
    // spacing counts as 0, which puts all lines on one baseline.
    return {static_cast<int>(std::ceil(m.ascent)),
            static_cast<int>(std::ceil(m.lineSkip * std::max(spacing, 0.0f)))};
}

struct Fitted {
    int pixelSize = 0;
    std::vector<TextLine> lines;
    bool fits = true;
};

bool fitsBox(const std::vector<TextLine>& lines, int lineSkip, const TextLayoutRequest& r) {
    const bool narrow = r.boxWidth <= 0 || std::all_of(lines.begin(), lines.end(), [&](auto& l) {
                            return l.width() <= r.boxWidth;
                        });
    // Each line counts a full skip, the last one included: three lines at a skip of 20 need a
    // height of 60.
    const float height = static_cast<float>(lines.size()) * static_cast<float>(lineSkip);
    return narrow && (r.boxHeight <= 0 || height <= r.boxHeight);
}

// Tries sizes downward and returns the first that fits. Lines are broken anew at each size, since
// smaller glyphs can let more words onto a line, while the run itself is reused. From 20 with a
// minimum of 17 it tries 20, 19, 18 and 17, and returns 17 even if that does not fit, with fits
// false. Without a minimum, or when starting at or below it, there is a single try.
Fitted fit(const std::vector<RunGlyph>& run, const FontFace& lineFace, const TextLayoutRequest& r,
           int pixelSize) {
    const int floor = std::max(r.minPixelSize, 1);
    for (int size = pixelSize;; --size) {
        std::vector<TextLine> lines =
            breakLines(run, static_cast<float>(size), r.wrap ? r.boxWidth : 0);
        const bool fits = fitsBox(lines, lineMetrics(lineFace, size, r.lineSpacing).skip, r);
        if (fits || r.minPixelSize <= 0 || size <= floor) return {size, std::move(lines), fits};
    }
}

// Whole pixels, so every quad lands on pixel boundaries within the box.
float lineStart(const TextLine& line, TextAlign align, float boxWidth) {
    // For a line whose extent runs from 2 to 41 in a box 100 wide, Right gives 59, so it ends at
    // 100, and Center rounds 28.5 to 29, so it covers 31 to 70. With a box width of 0, centred
    // text straddles x = 0.
    switch (align) {
        case TextAlign::Left:
            return -line.left;
        case TextAlign::Right:
            return std::floor(boxWidth - line.right);
        case TextAlign::Center:
            break;
    }
    return std::round((boxWidth - line.left - line.right) / 2);
}

// Unhinted outlines come out lighter than hinted ones at small sizes; raising partial coverage a
// little gives back the weight. Large text looks the same either way and keeps its edges untouched.
void strengthen(std::vector<std::uint8_t>& coverage, int pixelSize) {
    // Sizes up to 16 get 0.75, size 32 gets 0.875, and from 48 on the exponent is 1 and the
    // coverage is left alone.
    const float exponent =
        std::clamp(0.75f + static_cast<float>(pixelSize - 16) / 128, 0.75f, 1.0f);
    if (exponent >= 1) return;
    // A table needs 256 calls to pow however large the bitmap is. 0 and 255 map to themselves; at
    // exponent 0.75, 128 becomes 152.
    std::array<std::uint8_t, 256> curve{};
    for (std::size_t c = 0; c < curve.size(); ++c)
        curve[c] = static_cast<std::uint8_t>(
            std::lround(255 * std::pow(static_cast<float>(c) / 255, exponent)));
    for (std::uint8_t& c : coverage) c = curve[c];
}

std::optional<AtlasRect> atlasRect(GlyphAtlas& atlas, const LineGlyph& g, int pixelSize) {
    // The subpixel step is part of the key because the same glyph shifted by a fraction of a pixel
    // has different coverage.
    const GlyphKey key{g.source->face, pixelSize, g.source->glyph, g.subpixel};
    if (const AtlasRect* rect = atlas.find(key)) return *rect;
    const float shift = static_cast<float>(g.subpixel) / kSubpixelSteps;
    GlyphBitmap bitmap = g.source->face->rasterize(key.glyph, static_cast<float>(pixelSize), shift);
    strengthen(bitmap.coverage, pixelSize);
    return atlas.add(key, bitmap.box.width(), bitmap.box.height(), bitmap.coverage);
}

// Holds references to the caller's objects, so it must not outlive the call it is made for.
struct Placement {
    const Fitted& fitted;
    LineMetrics metrics;
    const std::vector<TextSpan>& spans;
    const TextLayoutRequest& request;
};

// The block of lines centred upright in the box, each line aligned across it.
void placeGlyphs(const Placement& p, GlyphAtlas& atlas, std::vector<PlacedGlyph>& out) {
    const auto& lines = p.fitted.lines;
    const float blockHeight = static_cast<float>(lines.size()) * static_cast<float>(p.metrics.skip);
    // With y up, a box 100 high and two lines at skip 20 put the top at 70; an ascent of 15 then
    // gives baselines at 55 and 35.
    const float blockTop = std::round((p.request.boxHeight + blockHeight) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float baseline = blockTop - static_cast<float>(p.metrics.ascent) -
                               static_cast<float>(i) * static_cast<float>(p.metrics.skip);
        const float start = lineStart(lines[i], p.request.align, p.request.boxWidth);
        for (const LineGlyph& g : lines[i].glyphs) {
            // Read before atlasRect, which may add a glyph and so make the atlas start over.
            const std::uint64_t generation = atlas.generation();
            const std::optional<AtlasRect> rect = atlasRect(atlas, g, p.fitted.pixelSize);
            // A glyph that gets no place in the atlas is left out, and the rest of the text is
            // still laid out.
            if (!rect) continue;
            // The atlas started over: what is placed so far points into the old one.
            if (atlas.generation() != generation) out.clear();
            const float x = start + static_cast<float>(g.x);
            // The glyph's box counts y downward from the baseline, so y1 gives the quad's bottom:
            // y0 = -12 and y1 = 3 on baseline 55 span 52 to 67.
            out.push_back(
                {{x + static_cast<float>(g.box.x0), baseline - static_cast<float>(g.box.y1)},
                 {x + static_cast<float>(g.box.x1), baseline - static_cast<float>(g.box.y0)},
                 *rect,
                 p.spans[g.source->span].color.value_or(Color{})});
        }
    }
}

void setInkBounds(TextLayout& layout) {
    if (layout.glyphs.empty()) return;
    // Starts from a real quad, because starting from zero would pull the origin into the bounds of
    // text that lies away from it.
    layout.inkMin = layout.glyphs.front().min;
    layout.inkMax = layout.glyphs.front().max;
    for (const PlacedGlyph& g : layout.glyphs) {
        layout.inkMin = {std::min(layout.inkMin.x, g.min.x), std::min(layout.inkMin.y, g.min.y)};
        layout.inkMax = {std::max(layout.inkMax.x, g.max.x), std::max(layout.inkMax.y, g.max.y)};
    }
}

}  // namespace

// Mixes in each field that the request's operator== compares. A field added to the request should
// join here too, or requests that differ only in it will share a hash.
std::size_t TextLayoutRequestHash::operator()(const TextLayoutRequest& r) const {
    std::size_t h = std::hash<std::string>{}(r.text);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2); };
    mix(std::hash<int>{}(r.pixelSize));
    mix(std::hash<int>{}(r.minPixelSize));
    // The flags take bits 0 to 2 and the alignment the bits above: bold, wrapped, right-aligned
    // text gives 1 + 4 + 16 = 21.
    mix(static_cast<std::size_t>(r.bold) | static_cast<std::size_t>(r.rich) << 1 |
        static_cast<std::size_t>(r.wrap) << 2 | static_cast<std::size_t>(r.align) << 3);
    for (const float f : {r.boxWidth, r.boxHeight, r.lineSpacing}) mix(std::hash<float>{}(f));
    return h;
}

Typesetter::Typesetter(std::filesystem::path fontFolder, LogFn log, int atlasSize,
                       int largestAtlasSize)
    : fonts_(std::move(fontFolder), std::move(log)), atlas_(atlasSize, largestAtlasSize) {}

// Building one text can start the atlas over, which outdates layouts handed out earlier; they are
// rebuilt when next asked for. A caller's pointer stays alive after its entry is replaced or
// dropped, but its rects then belong to the older generation.
std::shared_ptr<const TextLayout> Typesetter::layout(const TextLayoutRequest& request) {
    auto it = cache_.find(request);
    if (it == cache_.end()) it = cache_.emplace(request, Entry{}).first;
    Entry& entry = it->second;
    if (!entry.layout || entry.layout->atlasGeneration != atlas_.generation())
        entry.layout = std::make_shared<const TextLayout>(build(request));
    entry.lastUsed = frame_;
    return entry.layout;
}

void Typesetter::endFrame() {
    ++frame_;
    std::erase_if(cache_, [this](const auto& item) {
        // An entry last used in frame 10 survives while frame_ is 130 and goes when it reaches
        // 131.
        return frame_ - item.second.lastUsed > kKeepUnusedFrames;
    });
}

TextLayout Typesetter::build(const TextLayoutRequest& request) {
    TextLayout layout;
    // A layout without glyphs is as good in any atlas as in this one: kept, not made again.
    layout.atlasGeneration = atlas_.generation();
    layout.pixelSize = std::min(request.pixelSize, kLargestPixelSize);
    if (layout.pixelSize < 1) return layout;
    const std::vector<TextSpan> spans =
        request.rich ? parseRichText(request.text, request.bold)
                     : std::vector<TextSpan>{{request.text, request.bold, {}}};
    const std::vector<RunGlyph> run = glyphRun(spans, fonts_);
    if (run.empty()) return layout;
    // One face sets the line metrics for the whole text, whichever faces its glyphs use; the first
    // glyph's face stands in when this one is unavailable.
    const FontFace* lineFace = fonts_.face(false);
    if (!lineFace) lineFace = run.front().face;
    const Fitted fitted = fit(run, *lineFace, request, layout.pixelSize);
    const LineMetrics metrics = lineMetrics(*lineFace, fitted.pixelSize, request.lineSpacing);
    // When the atlas starts over under this text, the glyphs placed before are
    // gone from it: placed once more, into the fresh atlas, they usually fit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint64_t generation = atlas_.generation();
        layout.glyphs.clear();
        placeGlyphs({fitted, metrics, spans, request}, atlas_, layout.glyphs);
        // An unchanged generation means that all quads point into the current atlas. After a
        // second restart the loop gives up, and only glyphs placed since that restart remain.
        if (atlas_.generation() == generation) break;
    }
    layout.pixelSize = fitted.pixelSize;
    layout.lineCount = static_cast<int>(fitted.lines.size());
    layout.fits = fitted.fits;
    // Placing may have moved the generation on since the top of this method; the earlier value
    // would make the next request build this text again.
    layout.atlasGeneration = atlas_.generation();
    setInkBounds(layout);
    return layout;
}

}  // namespace flagtable
