/*
 * Finds which pages of the process's own readable mappings are in memory, from the kernel's
 * pagemap, and has the kernel copy a byte out of each in batches. Absent pages are never queued,
 * so the walk does not itself ask for swapped-out memory. Mappings may change while the walk runs,
 * which is why the bytes are not read through plain pointers. A separate calculation tells a
 * waiting caller when to start the walk.
 */
#include "platform/sdl/resident_pages.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace flagtable {
namespace {

constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
// Entries are eight bytes, so a full read is 32 KiB and covers 16 MiB of addresses with 4 KiB
// pages.
constexpr std::size_t kEntriesPerRead = 4096;
constexpr std::uintptr_t kLargestMapping = std::uintptr_t{1} << 30;

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// Device memory, such as a graphics driver's, is not the process's own to read.
bool readable(const std::string& permissions, const std::string& path) {
    if (permissions.empty() || permissions[0] != 'r') return false;
    if (path == "[vvar]" || path == "[vvar_vclock]" || path == "[vsyscall]") return false;
    // Files under /dev/shm are ordinary shared memory, so they stay in.
    if (path.starts_with("/dev/") && !path.starts_with("/dev/shm/")) return false;
    return !path.starts_with("anon_inode:");
}

std::vector<Mapping> readableMappings() {
    std::vector<Mapping> mappings;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        // The rest of the line, since a path may hold spaces; it is empty for anonymous memory,
        // which is accepted.
        std::getline(fields >> std::ws, path);
        const auto dash = range.find('-');
        if (dash == std::string::npos || !readable(permissions, path)) continue;
        // Hexadecimal with the end exclusive: "1000-3000" is two pages of 4 KiB.
        const Mapping mapping{std::stoull(range.substr(0, dash), nullptr, 16),
                              std::stoull(range.substr(dash + 1), nullptr, 16)};
        // Larger than the app could fill: a reservation such as a sanitizer's shadow.
        if (mapping.end - mapping.start <= kLargestMapping) mappings.push_back(mapping);
    }
    return mappings;
}

// Copies one byte of each page through the kernel, which reports a page
// unmapped meanwhile instead of faulting on it.
class PageReader {
  public:
    void add(std::uintptr_t page) {
        if (failed_) return;
        pages_[count_++] = {reinterpret_cast<void*>(page), 1};
        if (count_ == pages_.size()) flush();
    }

    // Each remote piece is one byte, so the byte count returned is also the number of pages read
    // before the first bad one. With 10 pages and index 3 unmapped, the first call returns 3,
    // `from` becomes 4, and the second call reads the other 6: 9 touched.
    void flush() {
        for (std::size_t from = 0; from < count_;) {
            iovec local{sink_.data(), count_ - from};
            const ssize_t read =
                process_vm_readv(getpid(), &local, 1, &pages_[from], count_ - from, 0);
            // EFAULT means the first page of this call was bad, and only that one is skipped.
            // Another error would meet every batch, so it ends the reading for good.
            if (read < 0 && errno != EFAULT) {
                failed_ = true;
                break;
            }
            // A page that failed is the one after those read.
            const std::size_t done = read > 0 ? static_cast<std::size_t>(read) : 0;
            touched_ += done;
            from += done + 1;
        }
        count_ = 0;
    }

    std::size_t touched() const { return touched_; }

  private:
    static constexpr std::size_t kBatch = 1024;  // IOV_MAX on Linux
    std::array<iovec, kBatch> pages_{};
    std::array<char, kBatch> sink_{};
    std::size_t count_ = 0;
    std::size_t touched_ = 0;
    bool failed_ = false;  // the system does not let a process read itself so
};

}  // namespace

std::optional<double> secondsBeforeWarming(double secondsUntilDue, double secondsSinceWarmed) {
    // Due in 300 s and warmed 10 s ago gives 299.5; due in 50 s and warmed 5 s ago gives nothing,
    // as 55 is under 60. A cold frame due in 0.2 s gives 0, meaning at once.
    if (!std::isfinite(secondsUntilDue) || secondsSinceWarmed + secondsUntilDue < kColdAfterSeconds)
        return {};
    return std::max(0.0, secondsUntilDue - kWarmLeadSeconds);
}

std::size_t touchResidentPages() {
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) return 0;
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<std::uint64_t> entries(kEntriesPerRead);
    PageReader reader;
    for (const Mapping& mapping : readableMappings()) {
        for (std::uintptr_t page = mapping.start; page < mapping.end;) {
            const std::size_t wanted =
                std::min<std::size_t>(kEntriesPerRead, (mapping.end - page) / pageSize);
            // The file holds one entry per page of address space: with 4 KiB pages, address 0x5000
            // is entry 5, at byte 40.
            const ssize_t got = pread(pagemap, entries.data(), wanted * sizeof entries[0],
                                      static_cast<off_t>(page / pageSize * sizeof entries[0]));
            // Gives up on this mapping only; without progress the loop would not end.
            if (got <= 0) break;
            const auto read = static_cast<std::size_t>(got) / sizeof entries[0];
            for (std::size_t i = 0; i < read; ++i) {
                if (entries[i] & kPresent) reader.add(page + i * pageSize);
            }
            page += read * pageSize;
        }
    }
    // Reads the last, partly filled batch, which would otherwise be missing from the count too.
    reader.flush();
    close(pagemap);
    return reader.touched();
}

}  // namespace flagtable
