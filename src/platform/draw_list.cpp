/*
 * Works out each particle's place, size and colour from the burst's numbers and the particle's
 * index alone, so nothing is stored per particle and equal bursts look equal.
 */
#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>

namespace flagtable {
namespace {

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A repeatable spread for particle i, in [0, 1).
float spread(int i) {
    const float v = std::sin(static_cast<float>(i) * 12.9898f) * 43758.5453f;
    // Floor, not truncation, so a negative v ends up in range too: -2.3 gives 0.7.
    return v - std::floor(v);
}

}  // namespace

void forEachParticle(const ParticleBurst& burst,
                     const std::function<void(Vec2 centre, float half, Color color)>& quad) {
    // Without a positive lifetime the burst counts as over: end colour, half size.
    const float t =
        burst.lifetime > 0 ? std::clamp(burst.elapsed / burst.lifetime, 0.0f, 1.0f) : 1.0f;
    const Color color = mix(burst.startColor, burst.endColor, t);
    const float half = kParticleHalfSize * (1 - 0.5f * t);
    for (int i = 0; i < burst.count; ++i) {
        const float angle = static_cast<float>(i) * 2.39996323f;
        // Fast at first, slowing as they fade.
        const float travel =
            burst.speed * (0.35f + 0.65f * spread(i)) * burst.elapsed * (1 - 0.5f * t);
        quad({std::cos(angle) * travel, std::sin(angle) * travel}, half, color);
    }
}

}  // namespace flagtable
