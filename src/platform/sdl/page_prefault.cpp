/*
 * Has the kernel populate a range's pages for writing from a worker thread, and returns a future
 * for its end.
 */
#include "platform/sdl/page_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace flagtable {

std::future<void> prefaultForWriting(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    // madvise needs a page-aligned start: with 4096-byte pages, 0x12345 becomes 0x12000 and the
    // length grows by 0x345.
    const std::uintptr_t first = address & ~(pageSize - 1);
    const std::size_t length = bytes + (address - first);
    if (bytes > 0) {
        // This future's destructor waits for the thread, so a caller that drops it blocks here.
        return std::async(std::launch::async, [first, length] {
            madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE);
        });
    }
#else
    (void)start, (void)bytes;
#endif
    std::promise<void> nothing;
    nothing.set_value();
    return nothing.get_future();
}

}  // namespace flagtable
