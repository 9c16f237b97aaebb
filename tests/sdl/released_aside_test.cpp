/*
 * Checks that objects handed over by unique or shared pointer are destroyed on another thread, and
 * before ReleasedAside's own destructor returns.
 */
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

TEST(ReleasedAside, LetsGoOnAnotherThreadAndItsOwnerWaitsForThat) {
    std::thread::id uniqueGone, sharedGone;
    {
        ReleasedAside aside;
        aside.release(std::make_unique<Destroyed>(&uniqueGone));
        aside.release(std::make_shared<Destroyed>(&sharedGone));
    }
    // A default id stands for no thread: finding it here would mean the destructor had not run
    // yet.
    EXPECT_NE(uniqueGone, std::thread::id{});
    EXPECT_NE(uniqueGone, std::this_thread::get_id());
    EXPECT_NE(sharedGone, std::this_thread::get_id());
    EXPECT_NE(sharedGone, std::thread::id{});
}

}  // namespace
}  // namespace flagtable

#endif
