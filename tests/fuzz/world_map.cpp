// The world map reader on whole files: it refuses or gives a map every part of which is
// drawable (the body-only variant, world_map_body.cpp, gets past the header's checksum).
#include "fuzz_check.h"
#include "world_map_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flagtable::fuzz::checkWorldMap(flagtable::fuzz::asBytes(data, size));
    return 0;
}
