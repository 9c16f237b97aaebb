#pragma once

#include <span>
#include <vector>

#include "platform/font_face.h"
#include "platform/glyph_run.h"

namespace flagtable {

// The pen's fraction of a pixel is kept in this many steps: glyphs keep their
// spacing while the atlas holds only a few copies of each.
constexpr int kSubpixelSteps = 4;

// A visible glyph on its line, x in whole pixels from the line's start.
struct LineGlyph {
    const RunGlyph* source = nullptr;
    int x = 0;
    int subpixel = 0;  // of kSubpixelSteps, already in the box
    GlyphBox box;
};

struct TextLine {
    std::vector<LineGlyph> glyphs;
    // What the line covers from its start: its ink and the advance of all but
    // the trailing spaces.
    float left = 0;
    float right = 0;
    float width() const { return right - left; }
};

// Greedy wrapping at spaces and after hyphens: a word moves to the next line when the line would
// grow wider than maxWidth (0: no limit); a word alone on its line stays there however wide.
// Kerning applies between neighbours in one face, spaces included.
std::vector<TextLine> breakLines(std::span<const RunGlyph> run, float pixelSize, float maxWidth);

}  // namespace flagtable
