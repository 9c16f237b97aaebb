#pragma once

#include <cstdint>

namespace flagtable {

// Same numbers for the same seed on every compiler and platform: the generator
// and the mapping to a range are both our own (standard distributions differ
// between libraries).
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint32_t next();
    // A uniform integer in [minInclusive, maxExclusive); an empty range gives minInclusive.
    int range(int minInclusive, int maxExclusive);

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

}  // namespace flagtable
