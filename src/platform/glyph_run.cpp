/*
 * Turns spans of text into one flat run of glyphs, measured at size 1 so that line breaking can
 * scale them to a pixel size.
 */
#include "platform/glyph_run.h"

#include "platform/font_set.h"
#include "platform/utf8.h"

namespace flagtable {

std::vector<RunGlyph> glyphRun(const std::vector<TextSpan>& spans, FontSet& fonts) {
    std::vector<RunGlyph> run;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const FontFace* face = fonts.face(spans[s].bold);
        // Drops the whole span, line breaks included; s still counts it, so a glyph's span stays
        // an index into spans.
        if (!face) continue;
        for (char32_t cp : decodeUtf8(spans[s].text)) {
            if (cp == '\n') {
                run.push_back({face, 0, s, 0, 0, false, false, true});
                continue;
            }
            // Labels have no tab stops: a tab is one more space.
            if (cp == '\t') cp = ' ';
            RunGlyph g{face, face->glyphIndex(cp), s, 0, 0, cp == ' ', cp == '-', false};
            g.advance = face->advance(g.glyph, 1);
            // A line break entry carries a face but no real glyph, so nothing is kerned against
            // it.
            const bool kerns = !run.empty() && run.back().face == face && !run.back().lineBreak;
            if (kerns) g.kerning = face->kerning(run.back().glyph, g.glyph, 1);
            run.push_back(g);
        }
    }
    return run;
}

}  // namespace flagtable
