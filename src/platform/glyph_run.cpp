#include "platform/glyph_run.h"

#include "platform/font_set.h"
#include "platform/utf8.h"

namespace flagtable {

std::vector<RunGlyph> glyphRun(const std::vector<TextSpan>& spans, FontSet& fonts) {
    std::vector<RunGlyph> run;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const FontFace* face = fonts.face(spans[s].bold);
        if (!face) continue;
        for (char32_t cp : decodeUtf8(spans[s].text)) {
            if (cp == '\n') {
                run.push_back({face, 0, s, false, true});
                continue;
            }
            // Labels have no tab stops: a tab is one more space.
            if (cp == '\t') cp = ' ';
            run.push_back({face, face->glyphIndex(cp), s, cp == ' ', false});
        }
    }
    return run;
}

}  // namespace flagtable
