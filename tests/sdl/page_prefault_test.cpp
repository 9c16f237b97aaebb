/*
 * Checks that prefaultForWriting keeps the contents of written and untouched pages, and returns
 * from unmapped and empty ranges. Each call is waited for before the memory is compared or
 * unmapped.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/sdl/page_prefault.h"

namespace flagtable {
namespace {

TEST(PagePrefault, FaultsPagesInWithoutChangingThemAndPassesOverUnmappedOnes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = 8 * page;
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<unsigned char*>(mapped);
    // Some pages already written, the others never touched; a start inside a page.
    std::memset(memory + page, 0xab, page);
    std::memset(memory + 5 * page, 0xcd, page);
    // The length shrinks by the same 100 bytes, so the range still ends where the mapping does.
    prefaultForWriting(memory + 100, bytes - 100).wait();
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned char expected = i / page == 1 ? 0xab : i / page == 5 ? 0xcd : 0;
        ASSERT_EQ(memory[i], expected) << "byte " << i;
    }
    ASSERT_EQ(munmap(mapped, bytes), 0);
    // Nothing is mapped here any more: a plain write would crash the test.
    prefaultForWriting(mapped, bytes).wait();
    prefaultForWriting(nullptr, 0).wait();
}

}  // namespace
}  // namespace flagtable

#endif
