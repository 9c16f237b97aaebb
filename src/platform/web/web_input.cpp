#include "platform/web/web_input.h"

#include <algorithm>
#include <utility>

namespace flagtable {

Vec2 cssToPointer(double cssX, double cssY, double pixelRatio, int screenHeight) {
    return {static_cast<float>(cssX * pixelRatio),
            static_cast<float>(screenHeight - cssY * pixelRatio)};
}

void PointerInput::down(int id, Vec2 at) {
    if (active_) return;
    active_ = id;
    pointer_ = at;
    began_ = true;
}

void PointerInput::move(int id, Vec2 at) {
    // A mouse moves without a button held; it still points.
    if (!active_ || *active_ == id) pointer_ = at;
}

void PointerInput::up(int id) {
    if (active_ == id) active_.reset();
}

InputFrame PointerInput::take() {
    if (queued_) {
        pointer_ = *std::exchange(queued_, std::nullopt);
        began_ = true;
    }
    InputFrame frame;
    frame.pressBegan = std::exchange(began_, false);
    // A press lifted within the frame still counts as held in it.
    frame.pressed = frame.pressBegan || active_.has_value();
    frame.pointer = pointer_;
    return frame;
}

double FrameTimer::next(double timestampMs) {
    const std::optional<double> last = std::exchange(last_, timestampMs);
    if (!last) return kFirstFrameSeconds;
    return std::max(0.0, (timestampMs - *last) / 1000.0);
}

}  // namespace flagtable
