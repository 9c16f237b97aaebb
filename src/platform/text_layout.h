#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/glyph_atlas.h"
#include "platform/ui.h"

namespace flagtable {

// Everything that shapes a label's text, in the pixels it is drawn at.
struct TextLayoutRequest {
    std::string text;  // UTF-8
    int pixelSize = 16;
    bool bold = false;
    bool rich = false;  // <b> and <color> spans
    TextAlign align = TextAlign::Center;
    float boxWidth = 0;  // 0: no limit
    float boxHeight = 0;
    bool wrap = false;  // break at spaces rather than cross the box width
    float lineSpacing = 1;
    // Above 0, the size drops a pixel at a time until the text fits the box,
    // never below this.
    int minPixelSize = 0;
    friend bool operator==(const TextLayoutRequest&, const TextLayoutRequest&) = default;
};

// One glyph to draw: its quad in pixels from the box's bottom-left corner, y
// up, and where its coverage is in the atlas (the quad's top is the rect's top row).
struct PlacedGlyph {
    Vec2 min;
    Vec2 max;
    AtlasRect atlas;
    Color color;  // the span's own colour, else white, tinted by the label when drawn
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    Vec2 inkMin;  // the union of the quads; both zero when nothing is drawn
    Vec2 inkMax;
    int pixelSize = 0;  // after shrinking to fit
    int lineCount = 0;
    bool fits = true;
    std::uint64_t atlasGeneration = 0;
};

}  // namespace flagtable
