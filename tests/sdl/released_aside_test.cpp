#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/sdl/released_aside.h"

namespace flagtable {
namespace {

struct Destroyed {
    std::thread::id* where;
    ~Destroyed() { *where = std::this_thread::get_id(); }
};

TEST(ReleasedAside, LetsGoOnAnotherThreadThenCallsOnAndItsOwnerWaitsForThat) {
    std::thread::id uniqueGone, sharedGone;
    static std::atomic<int> calledAfter = 0;
    {
        ReleasedAside aside;
        aside.release(std::make_unique<Destroyed>(&uniqueGone), [] { ++calledAfter; });
        aside.release(std::make_shared<Destroyed>(&sharedGone));
    }
    EXPECT_NE(uniqueGone, std::thread::id{});
    EXPECT_NE(uniqueGone, std::this_thread::get_id());
    EXPECT_NE(sharedGone, std::this_thread::get_id());
    EXPECT_NE(sharedGone, std::thread::id{});
    EXPECT_EQ(calledAfter, 1);
}

}  // namespace
}  // namespace flagtable

#endif
