#pragma once

#include <cstddef>
#include <future>

namespace flagtable {

// Faults in the pages of `bytes` bytes from `start` as if written, on a thread
// of its own, without changing a byte: memory first touched later costs no
// page faults then. The range may be written meanwhile; one unmapped by then
// is passed over. Where the system cannot do it, nothing happens.
std::future<void> prefaultForWriting(void* start, std::size_t bytes);

}  // namespace flagtable
