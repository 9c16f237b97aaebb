/*
 * Lays out a label in screen pixels instead of scaling finished glyphs: font size and box are
 * multiplied by the transform's scale before typesetting, and boxToScreen divides that scale out
 * again when it places the result.
 */
#include "platform/label_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/hasher.h"
#include "platform/typesetter.h"
#include "platform/ui.h"

namespace flagtable {

Affine2D boxToScreen(const Affine2D& toScreen, const RectFrame& frame, float scale) {
    // Read right to left: box pixels shrink to the frame's units, move to its minimum corner, then
    // go through toScreen. The scale must not be 0; placeLabel returns before that can happen.
    Affine2D m = toScreen * Affine2D::translation(frame.min()) *
                 Affine2D::rotationScale(0, {1 / scale, 1 / scale});
    // Glyphs are drawn pixel for pixel: on whole pixels they stay sharp.
    m.tx = std::round(m.tx);
    m.ty = std::round(m.ty);
    return m;
}

std::optional<PlacedLabel> placeLabel(Typesetter& typesetter, const TextLabel& label, bool rich,
                                      const RectFrame& frame, const Affine2D& toScreen) {
    const float scale = toScreen.uniformScale();
    if (scale <= 0) return std::nullopt;
    TextLayoutRequest request;
    request.text = label.text;
    // Rounds to the nearest whole pixel: size 15 at scale 1.5 is 22.5 and becomes 23.
    request.pixelSize = static_cast<int>(std::lround(label.fontSize * scale));
    if (request.pixelSize < 1) return std::nullopt;
    request.bold = label.bold;
    request.rich = rich;
    request.align = label.align;
    request.boxWidth = frame.size.x * scale;
    request.boxHeight = frame.size.y * scale;
    request.wrap = frame.size.x > 0;
    // A floor is never rounded below itself.
    if (label.minFontSize > 0 && request.wrap)
        request.minPixelSize =
            std::max(1, static_cast<int>(std::ceil(label.minFontSize * scale - 1e-3f)));
    PlacedLabel placed;
    placed.layout = typesetter.layout(request);
    placed.boxToScreen = boxToScreen(toScreen, frame, scale);
    placed.box = {request.boxWidth, request.boxHeight};
    // A request field that changes the layout must be hashed here too, or a change in it goes
    // unnoticed. wrap is left out because boxWidth already tells it. The flags are widened to int
    // so that the hashed array has no padding bytes.
    Hasher hash;
    hash.add(request.text);
    hash.add(std::array<int, 5>{request.pixelSize, request.minPixelSize, request.bold, request.rich,
                                static_cast<int>(request.align)});
    hash.add(Vec2{request.boxWidth, request.boxHeight});
    placed.signature = hash.value();
    return placed;
}

}  // namespace flagtable
