#include "platform/line_breaker.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace flagtable {
namespace {

struct Pen {
    float x = 0;
    bool kerns = false;  // not at the start of a line
};

// Moves the pen over one glyph; where it drew, when it is visible.
std::optional<LineGlyph> advancePen(Pen& pen, const RunGlyph& g, float pixelSize) {
    const FontFace& face = *g.face;
    if (pen.kerns) pen.x += g.kerning * pixelSize;
    std::optional<LineGlyph> drawn;
    if (!face.isBlank(g.glyph)) {
        int whole = static_cast<int>(std::floor(pen.x));
        int step =
            static_cast<int>(std::lround((pen.x - static_cast<float>(whole)) * kSubpixelSteps));
        if (step == kSubpixelSteps) {
            ++whole;
            step = 0;
        }
        const float shift = static_cast<float>(step) / kSubpixelSteps;
        drawn = LineGlyph{&g, whole, step, face.box(g.glyph, pixelSize, shift)};
    }
    pen.x += g.advance * pixelSize;
    pen.kerns = true;
    return drawn;
}

// A word set from the pen onwards, as a piece of a line.
struct SetWord {
    TextLine piece;
    Pen pen;
};

SetWord setWord(std::span<const RunGlyph> word, Pen pen, float pixelSize) {
    SetWord set{{}, pen};
    for (const RunGlyph& g : word) {
        if (auto drawn = advancePen(set.pen, g, pixelSize)) {
            set.piece.left = std::min(set.piece.left, static_cast<float>(drawn->x + drawn->box.x0));
            set.piece.right =
                std::max(set.piece.right, static_cast<float>(drawn->x + drawn->box.x1));
            set.piece.glyphs.push_back(*drawn);
        }
    }
    set.piece.right = std::max(set.piece.right, set.pen.x);
    return set;
}

bool overflows(const TextLine& line, const TextLine& word, float maxWidth) {
    return maxWidth > 0 && !line.glyphs.empty() &&
           std::max(line.right, word.right) - std::min(line.left, word.left) > maxWidth;
}

void append(TextLine& line, const TextLine& word) {
    line.glyphs.insert(line.glyphs.end(), word.glyphs.begin(), word.glyphs.end());
    line.left = std::min(line.left, word.left);
    line.right = std::max(line.right, word.right);
}

// A word ends before a space or a line break, or after a hyphen (long
// compound names wrap there).
std::size_t wordEnd(std::span<const RunGlyph> run, std::size_t from) {
    while (from < run.size() && !run[from].space && !run[from].lineBreak) {
        if (run[from++].breakAfter) break;
    }
    return from;
}

// Sets the word starting at `from` on the last line, or on a new one when it
// would make the last too wide; returns where the word ends.
std::size_t placeWord(std::vector<TextLine>& lines, Pen& pen, std::span<const RunGlyph> run,
                      std::size_t from, float pixelSize, float maxWidth) {
    const std::size_t end = wordEnd(run, from);
    const auto word = run.subspan(from, end - from);
    SetWord set = setWord(word, pen, pixelSize);
    if (overflows(lines.back(), set.piece, maxWidth)) {
        set = setWord(word, Pen{}, pixelSize);
        lines.emplace_back();
    }
    append(lines.back(), set.piece);
    pen = set.pen;
    return end;
}

}  // namespace

std::vector<TextLine> breakLines(std::span<const RunGlyph> run, float pixelSize, float maxWidth) {
    std::vector<TextLine> lines;
    if (run.empty()) return lines;
    lines.emplace_back();
    Pen pen;
    for (std::size_t i = 0; i < run.size();) {
        if (run[i].lineBreak) {
            lines.emplace_back();
            pen = {};
            ++i;
        } else if (run[i].space) {
            advancePen(pen, run[i++], pixelSize);
        } else {
            i = placeWord(lines, pen, run, i, pixelSize, maxWidth);
        }
    }
    return lines;
}

}  // namespace flagtable
