#pragma once

#include <cstddef>
#include <optional>

namespace flagtable {

// Memory an app leaves alone for minutes may go cold: pages swapped out, or
// taken back by a virtual machine's host, so that the first frame to use them
// again pays a fault for each (a frame of 2 ms became one of 7-22 ms after the
// play time's five minutes). The desktop loop, when it sleeps, reads its pages
// back at least once a minute, and half a second before a frame due after a
// longer wait.

inline constexpr double kColdAfterSeconds = 60;
inline constexpr double kWarmLeadSeconds = 0.5;

// Seconds into a wait of `secondsUntilDue` at which to read the pages back,
// `secondsSinceWarmed` after they last were; nothing when they will still be
// warm when the frame is due, or when nothing is due.
std::optional<double> secondsBeforeWarming(double secondsUntilDue, double secondsSinceWarmed);

// Reads one byte of each page the process has in memory; a page that is not
// stays out, and one unmapped meanwhile is passed over. Returns the pages
// read: 0 where the system cannot tell which pages are in memory.
std::size_t touchResidentPages();

}  // namespace flagtable
