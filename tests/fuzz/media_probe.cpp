// The media probes (PNG size, Ogg Vorbis and MP4 lengths) on any bytes, and again with every
// checksum the input's layout has made right, so that the fuzzer gets past them: a probe
// refuses or gives a size or length that a player can use.
#include <cmath>
#include <vector>

#include "fuzz_check.h"
#include "media_checksums.h"
#include "platform/media_probe.h"

namespace {

void probeAll(flagtable::ByteView bytes) {
    if (const auto size = flagtable::pngSizeFromBytes(bytes))
        FUZZ_CHECK(size->width > 0 && size->height > 0 && size->width <= 0x7FFFFFFFu &&
                   size->height <= 0x7FFFFFFFu);
    if (const auto seconds = flagtable::oggVorbisDurationFromBytes(bytes))
        FUZZ_CHECK(std::isfinite(*seconds) && *seconds >= 0);
    if (const auto seconds = flagtable::mp4DurationFromBytes(bytes))
        FUZZ_CHECK(std::isfinite(*seconds) && *seconds >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    probeAll(flagtable::fuzz::asBytes(data, size));
    std::vector<std::uint8_t> mended(data, data + size);
    flagtable::fuzz::mendPngHeaderCrc(mended);
    flagtable::fuzz::mendOggPageCrcs(mended);
    probeAll(mended);
    return 0;
}
