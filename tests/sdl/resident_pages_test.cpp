#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/sdl/resident_pages.h"

namespace flagtable {
namespace {

TEST(ResidentPages, ReadsThePagesInMemoryAndLeavesTheOthersOut) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 64;
    void* mapped =
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<unsigned char*>(mapped);
    // Every fourth page written, the rest never touched.
    for (std::size_t i = 0; i < pages; i += 4) std::memset(memory + i * page, 0x5a, page);
    const std::size_t touched = touchResidentPages();
    ASSERT_GT(touched, 0u) << "this system lets a process see its own pages";
    EXPECT_GE(touched, pages / 4);
    std::vector<unsigned char> inMemory(pages);
    ASSERT_EQ(mincore(mapped, pages * page, inMemory.data()), 0);
    for (std::size_t i = 0; i < pages; ++i) {
        EXPECT_EQ(inMemory[i] & 1, i % 4 == 0 ? 1 : 0) << "page " << i;
        EXPECT_EQ(memory[i * page], i % 4 == 0 ? 0x5a : 0) << "page " << i;
    }
    // A mapping that cannot be read is passed over.
    ASSERT_EQ(mprotect(memory, page, PROT_NONE), 0);
    EXPECT_GT(touchResidentPages(), 0u);
    ASSERT_EQ(munmap(mapped, pages * page), 0);
}

TEST(ResidentPages, ReadBackBeforeTheyCouldGoColdByTheNextFrame) {
    const double never = std::numeric_limits<double>::infinity();
    struct Case {
        double untilDue, sinceWarmed;
        std::optional<double> before;
    } cases[] = {
        {1, kColdAfterSeconds, 1 - kWarmLeadSeconds},  // the play clock's second, once a minute
        {1, kColdAfterSeconds - 2, {}},
        {0.2, kColdAfterSeconds, 0},       // a wait shorter than the lead
        {298, 2, 298 - kWarmLeadSeconds},  // one long wait: just before its frame
        {never, kColdAfterSeconds, {}},    // nothing due: the next input wakes the loop
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsBeforeWarming(c.untilDue, c.sinceWarmed), c.before)
            << c.untilDue << " s until due, " << c.sinceWarmed << " s since read back";
    }
}

}  // namespace
}  // namespace flagtable

#endif
