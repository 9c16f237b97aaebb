/*
 * Takes memory readings of the process and judges whether a series of them has grown.
 * measureMemory reads the heap figure from the allocator and the resident figures from
 * /proc/self/status. growth splits the stored samples at the warm-up mark and compares the highest
 * value on either side, one figure at a time. An empty result means that nothing rose past its
 * allowance or that there were too few samples to compare.
 */
#include "soak/memory_sampler.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define FLAGTABLE_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLAGTABLE_SOAK_ASAN 1
#endif
#endif
#if FLAGTABLE_SOAK_ASAN
// The sanitizer's own count of live heap bytes (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace flagtable::soak {
namespace {

// Allowed noise: heap in use and resident size may move this much above their warm-up peak.
constexpr double kHeapShare = 0.02;
constexpr std::size_t kHeapSlack = 256u << 10;
constexpr double kResidentShare = 0.05;
constexpr std::size_t kResidentSlack = 2u << 20;

// A "VmRSS:   1234 kB" line of /proc/self/status, in bytes.
std::size_t statusBytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // stoull skips the blanks after the key and stops at " kB", so 1234 kB becomes 1263616
        // bytes.
        if (line.starts_with(key)) return std::stoull(line.substr(key.size())) * 1024;
    }
    // Also reached when the file cannot be opened, as the first getline then fails.
    return 0;
}

std::string mebibytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

}  // namespace

MemoryNow measureMemory() {
    MemoryNow now;
#if FLAGTABLE_SOAK_ASAN
    now.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
    now.heapBytes = mallinfo2().uordblks;
#endif
    now.residentBytes = statusBytes("VmRSS:");
    now.peakResidentBytes = statusBytes("VmHWM:");
    return now;
}

std::vector<std::string> MemorySampler::growth(double warmUpShare) const {
    // At least two samples count as warm-up: 40 samples at 0.25 give 10, but 5 give 2 instead of
    // 1.
    const auto warm = std::max<std::size_t>(
        2, static_cast<std::size_t>(static_cast<double>(samples_.size()) * warmUpShare));
    if (samples_.size() <= warm) return {};
    const auto peak = [&](auto field, std::size_t from, std::size_t to) {
        std::size_t most = 0;
        for (std::size_t i = from; i < to; ++i) most = std::max(most, field(samples_[i]));
        return most;
    };
    std::vector<std::string> grown;
    const auto compare = [&](std::string_view what, auto field, double share, std::size_t slack,
                             bool asBytes) {
        // Peaks are compared, not last values, so a dip at either end cannot hide or feign growth.
        const std::size_t before = peak(field, 0, warm);
        const std::size_t after = peak(field, warm, samples_.size());
        // With share and slack both 0 this equals the earlier peak, so a single extra object is
        // reported.
        const auto allowed =
            static_cast<std::size_t>(static_cast<double>(before) * (1 + share)) + slack;
        if (after <= allowed) return;
        grown.push_back(std::string(what) + " grew from " +
                        (asBytes ? mebibytes(before) : std::to_string(before)) + " to " +
                        (asBytes ? mebibytes(after) : std::to_string(after)));
    };
    compare(
        "live objects", [](const Sample& s) { return s.objects; }, 0, 0, false);
    compare(
        "live components", [](const Sample& s) { return s.components; }, 0, 0, false);
    compare(
        "heap in use", [](const Sample& s) { return s.memory.heapBytes; }, kHeapShare, kHeapSlack,
        true);
#if !FLAGTABLE_SOAK_ASAN
    // The sanitizer's quarantine of freed blocks fills the resident size by design.
    compare(
        "resident size", [](const Sample& s) { return s.memory.residentBytes; }, kResidentShare,
        kResidentSlack, true);
#endif
    return grown;
}

}  // namespace flagtable::soak
