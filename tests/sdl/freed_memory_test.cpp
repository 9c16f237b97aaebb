/*
 * Checks that a buffer freed and allocated again after keepFreedMemoryForReuse finds its pages
 * still in place, by counting the thread's page faults around the second allocation.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/freed_memory.h"

namespace flagtable {
namespace {

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Written whole, as a texture's pixels are when it is made.
char* writtenBuffer(std::size_t bytes) {
    // The writing matters: a fresh page usually costs its fault at the first touch, not in malloc.
    auto* buffer = static_cast<char*>(std::malloc(bytes));
    if (buffer) std::memset(buffer, 1, bytes);
    // So that the compiler keeps the buffer and its writes.
    asm volatile("" : : "r"(buffer) : "memory");
    return buffer;
}

TEST(FreedMemory, ABufferFreedAndTakenAgainCostsNoPageFaults) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizer's allocator, or not glibc's";
#endif
    // Called before the first buffer, so that its free already follows the setting.
    keepFreedMemoryForReuse();
    for (const std::size_t megabytes : {1u, 4u}) {
        const std::size_t bytes = megabytes << 20;
        char* first = writtenBuffer(bytes);
        ASSERT_NE(first, nullptr);
        std::free(first);
        const long before = pageFaults();
        char* again = writtenBuffer(bytes);
        const long faults = pageFaults() - before;
        std::free(again);
        // Fresh memory could fault up to 256 times for 1 MB in pages of 4096 bytes.
        EXPECT_LT(faults, 8) << megabytes << " MB, " << bytes / 4096 << " pages";
    }
}

}  // namespace
}  // namespace flagtable

#endif
