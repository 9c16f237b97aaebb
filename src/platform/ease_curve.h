#pragma once

#include <vector>

namespace flagtable {

// A designer-authored curve: keyframes with in and out tangents, evaluated by
// cubic Hermite segments; outside its keys it holds the first or last value.
class EaseCurve {
public:
    struct Key {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
    };

    EaseCurve() = default;
    explicit EaseCurve(std::vector<Key> keys);

    static EaseCurve linear();
    // Flat tangents at both ends: slow start, slow finish.
    static EaseCurve easeInOut();

    float evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace flagtable
