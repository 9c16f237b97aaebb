/*
 * Tunes glibc's allocator for the whole process through mallopt.
 */
#include "platform/sdl/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ with glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace flagtable {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int kMegabyte = 1 << 20;
    // Setting this by hand also stops glibc from adjusting the threshold itself as the program
    // runs.
    mallopt(M_MMAP_THRESHOLD, 32 * kMegabyte);
    mallopt(M_TRIM_THRESHOLD, 16 * kMegabyte);
    mallopt(M_TOP_PAD, 8 * kMegabyte);
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace flagtable
