/*
 * Sorts the main camera's aspect into a named screen shape when the scene starts, logs it, and
 * shifts the flag and its background if the shape is 4:3.
 */
#include "presentation/aspectRatioHandler.h"

#include <array>
#include <string>

#include "platform/camera.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

struct AspectRow {
    double threshold;
    std::string_view shape;
};

// Compared in double: a float aspect nearest to 1.63 lies just below 1.63 and
// so falls to the next row, which is what the layout was tuned against.
constexpr std::array<AspectRow, 11> kRows{{{1.7, "16:9"},
                                           {1.63, "5:3"},
                                           {1.6, "16:10"},
                                           {1.5, "3:2"},
                                           {1.3, "4:3"},
                                           {1.2, "5:4"},
                                           {0.7, "3:4"},
                                           {0.65, "2:3"},
                                           {0.62, "10:16"},
                                           {0.59, "3:5"},
                                           {0.55, "9:16"}}};
constexpr std::string_view kNarrowest = "smaller portrait than ever";
constexpr float kFourThreeShift = 50;

void shiftLeft(GameObject* object) {
    Vec3 p = object->localPosition();
    p.x -= kFourThreeShift;
    object->setLocalPosition(p);
}

}  // namespace

std::string_view aspectRatioHandler::shapeOf(float aspect) {
    const double wide = aspect;
    for (const AspectRow& row : kRows) {
        // The rows run from wide to narrow and the first threshold reached wins, so a new row must
        // keep that order. An aspect of 1.333 fails 1.5 and passes 1.3, giving "4:3".
        if (wide >= row.threshold) return row.shape;
    }
    return kNarrowest;
}

void aspectRatioHandler::start() {
    moveAspect();
}

// The shift is relative to where the objects stand, so a second call on a 4:3 screen would move
// them another 50 units.
void aspectRatioHandler::moveAspect() {
    const float aspect = runtime().mainCamera()->aspect();
    const std::string_view shape = shapeOf(aspect);
    runtime().log(shape);
    // Matches the table's text exactly; renaming that row would stop the shift. Both object
    // pointers must be set by then.
    if (shape == "4:3") {
        shiftLeft(m_flag);
        shiftLeft(m_flagBG);
    }
    runtime().log("camera aspect ratio:   " + formatNumber(aspect));
}

}  // namespace flagtable
