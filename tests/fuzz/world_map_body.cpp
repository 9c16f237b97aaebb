// The world map reader past its header: the input is the payload, given the header that a
// writer would put before it, so the checksum passes and every input reaches the body.
#include <vector>

#include "fuzz_check.h"
#include "scenes/world_map.h"
#include "world_map_check.h"

namespace {

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto payload = flagtable::fuzz::asBytes(data, size);
    std::vector<std::uint8_t> file(flagtable::kWorldMapHeaderSize);
    file[0] = 'F', file[1] = 'T', file[2] = 'W', file[3] = 'M';
    putU32(file, 4, 1);
    putU32(file, 8, static_cast<std::uint32_t>(size));
    putU32(file, 12, flagtable::worldMapChecksum(payload));
    file.insert(file.end(), payload.begin(), payload.end());
    flagtable::fuzz::checkWorldMap(file);
    return 0;
}
