#pragma once

#include <cstddef>
#include <vector>

#include "platform/rich_text.h"

namespace flagtable {

class FontFace;
class FontSet;

// A character of a text as the glyph of the face its span is set in. Widths
// are in ems: they scale with the size, so one run serves every size tried.
struct RunGlyph {
    const FontFace* face = nullptr;
    int glyph = 0;
    std::size_t span = 0;
    float advance = 0;
    float kerning = 0;        // with the glyph before, when in the same face
    bool space = false;       // a place to break the line
    bool breakAfter = false;  // a hyphen: the line may break after it
    bool lineBreak = false;   // ends the line; no glyph
};

// Characters in a face that failed to load are left out.
std::vector<RunGlyph> glyphRun(const std::vector<TextSpan>& spans, FontSet& fonts);

}  // namespace flagtable
