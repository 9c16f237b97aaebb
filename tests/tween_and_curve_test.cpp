/*
 * Checks curve evaluation by itself and tweens inside a running scene. Curves are compared with
 * known values at chosen times, while tweens are started on an owner object and report through a
 * callback as frames pass, until their time is up or the owner is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ease_curve.h"
#include "platform/tween.h"
#include "support/test_runtime.h"

namespace flagtable {
namespace {

using testing::TestRuntime;

TEST(EaseCurve, EvaluatesKeysTangentsAndHoldsOutsideItsRange) {
    const EaseCurve linear = EaseCurve::linear();
    const EaseCurve smooth = EaseCurve::easeInOut();
    // The last number of a key is the slope leaving it. Halfway, the end value gives 0.5 and the
    // slope adds 0.125 * 3, so 0.875.
    const EaseCurve overshoot({{0, 0, 0, 3}, {1, 1, 0, 0}});
    struct Case {
        const EaseCurve* curve;
        float t, expected;
    };
    for (const Case c : {Case{&linear, 0, 0}, Case{&linear, 0.25f, 0.25f}, Case{&linear, 1, 1},
                         Case{&smooth, 0.5f, 0.5f}, Case{&smooth, 0.25f, 0.15625f},
                         Case{&smooth, -1, 0}, Case{&smooth, 2, 1}, Case{&overshoot, 0.5f, 0.875f}}) {
        EXPECT_NEAR(c.curve->evaluate(c.t), c.expected, 1e-6) << c.t;
    }
    // A curve without keys gives 0.
    EXPECT_EQ(EaseCurve().evaluate(0.5f), 0);
}

TEST(Tweens, CubicEaseInReportsEveryFrameAndEndsExactlyOnTarget) {
    GameObject* owner = nullptr;
    TestRuntime t([&](Scene& s) { owner = &s.createRoot("owner"); });
    t.boot();
    std::vector<float> values;
    t.runtime->tweens().start(*owner, 0.8f, 0.1f, 1.0f, TweenEase::CubicIn, "fadeSound",
                              [&](float v) { values.push_back(v); });
    EXPECT_EQ(t.runtime->tweens().countWithLabel("fadeSound"), 1u);
    t.frames(80);
    ASSERT_EQ(values.size(), 60u);
    const float u = 30.0f / 60.0f;
    // The 30th of 60 reports is halfway: 0.8 - 0.7 * 0.125 = 0.7125.
    EXPECT_NEAR(values[29], 0.8f + (0.1f - 0.8f) * u * u * u, 1e-5);
    // Exact comparison: the last report is the target itself, free of rounding.
    EXPECT_EQ(values.back(), 0.1f);
    EXPECT_EQ(t.runtime->tweens().count(), 0u);
}

TEST(Tweens, EndWithTheirOwner) {
    GameObject* owner = nullptr;
    TestRuntime t([&](Scene& s) { owner = &s.createRoot("owner"); });
    t.boot();
    int reports = 0;
    t.runtime->tweens().start(*owner, 0, 1, 5, TweenEase::Linear, "x", [&](float) { ++reports; });
    t.frames(3);
    t.runtime->destroy(*owner);
    t.frames(3);
    EXPECT_EQ(reports, 3);
}

}  // namespace
}  // namespace flagtable
