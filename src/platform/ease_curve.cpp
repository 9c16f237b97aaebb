/*
 * Sorts a curve's keys by time at construction, so that evaluation can find the segment around a
 * time by binary search and blend its two keys.
 */
#include "platform/ease_curve.h"

#include <algorithm>

namespace flagtable {

EaseCurve::EaseCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

EaseCurve EaseCurve::linear() { return EaseCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

EaseCurve EaseCurve::easeInOut() { return EaseCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }

float EaseCurve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // With t strictly between the first and last key times, the first later key is neither the
    // front nor the end, so its predecessor exists too.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](float v, const Key& k) { return v < k.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes over time, so span rescales them to s; easeInOut at 0.25 gives h01 =
    // 0.15625.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace flagtable
