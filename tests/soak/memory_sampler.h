#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flagtable::soak {

// The process's memory now: bytes of heap in use (the sanitizer's count in a
// sanitizer build, else the C library's), resident and peak resident bytes.
struct MemoryNow {
    std::size_t heapBytes = 0;
    std::size_t residentBytes = 0;
    std::size_t peakResidentBytes = 0;
};
MemoryNow measureMemory();

// Samples taken at like moments (a flag question's first stage) must not
// grow once warmed up: the live objects not at all, the heap and the resident
// size by no more than a little noise.
class MemorySampler {
  public:
    struct Sample {
        std::uint64_t questions;
        std::size_t objects;
        std::size_t components;
        MemoryNow memory;
    };

    void add(const Sample& sample) { samples_.push_back(sample); }
    const std::vector<Sample>& samples() const { return samples_; }
    // What grew after the first `warmUpShare` of the samples, if anything.
    std::vector<std::string> growth(double warmUpShare) const;

  private:
    std::vector<Sample> samples_;
};

}  // namespace flagtable::soak
