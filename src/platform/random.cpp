/*
 * Produces a repeatable stream of 32-bit numbers and maps them to ranges; `range` may take several
 * draws, which shifts all later numbers.
 */
#include "platform/random.h"

namespace flagtable {

// PCG32 (XSH RR) seeded through SplitMix64.
void Random::reseed(std::uint64_t seed) {
    auto splitmix = [&seed] {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    state_ = splitmix();
    // The increment must be odd for the generator to reach its full period.
    increment_ = splitmix() | 1u;
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps a rotation of 0 from shifting by 32, which is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Rejection keeps every value equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    // For a span of 10 the limit is 4294967290, so the top six draws are thrown away.
    std::uint32_t value;
    do {
        value = next();
    } while (value >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + value % span);
}

}  // namespace flagtable
