// The typesetter on the shipped fonts, laying out a few labels in turn into an atlas small
// enough to fill and start over. Each label is six bytes that choose its size, box and
// options, then its (rich) text up to a NUL. Every layout points into the atlas as it is
// now, and its size shrinks only within its bounds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/typesetter.h"

namespace {

using flagtable::TextLayoutRequest;

constexpr std::size_t kOptionBytes = 6;
constexpr std::size_t kMostLabels = 8;

TextLayoutRequest requestFrom(const std::uint8_t* o, std::string_view text) {
    TextLayoutRequest r;
    r.text = std::string(text);
    // Sizes past a label's would only slow the runs down.
    r.pixelSize = 1 + o[0] % 96;
    r.minPixelSize = o[1] % 2 ? r.pixelSize - o[1] % r.pixelSize : 0;
    r.boxWidth = static_cast<float>(o[2]) * 4;
    r.boxHeight = static_cast<float>(o[3]) * 2;
    r.bold = o[4] & 1;
    r.rich = o[4] & 2;
    r.wrap = o[4] & 4;
    r.align = static_cast<flagtable::TextAlign>((o[4] >> 3) % 3);
    r.lineSpacing = static_cast<float>(o[5]) / 64;
    return r;
}

std::vector<TextLayoutRequest> requestsFrom(std::string_view input) {
    std::vector<TextLayoutRequest> requests;
    while (input.size() >= kOptionBytes && requests.size() < kMostLabels) {
        const auto* options = reinterpret_cast<const std::uint8_t*>(input.data());
        input.remove_prefix(kOptionBytes);
        const std::size_t end = std::min(input.find('\0'), input.size());
        requests.push_back(requestFrom(options, input.substr(0, end)));
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    return requests;
}

void check(flagtable::Typesetter& typesetter, const TextLayoutRequest& request) {
    const auto layout = typesetter.layout(request);
    const auto& atlas = typesetter.atlas();
    FUZZ_CHECK(layout->atlasGeneration == atlas.generation());
    FUZZ_CHECK(typesetter.layout(request) == layout);
    const int floor = request.minPixelSize > 0 ? request.minPixelSize : request.pixelSize;
    FUZZ_CHECK(layout->pixelSize >= floor && layout->pixelSize <= request.pixelSize);
    for (const auto& glyph : layout->glyphs) {
        const auto& a = glyph.atlas;
        FUZZ_CHECK(a.x >= 0 && a.y >= 0 && a.x + a.width <= atlas.width() &&
                   a.y + a.height <= atlas.height());
        FUZZ_CHECK(std::isfinite(glyph.min.x) && std::isfinite(glyph.min.y));
        FUZZ_CHECK(glyph.min.x <= glyph.max.x && glyph.min.y <= glyph.max.y);
        FUZZ_CHECK(glyph.min.x >= layout->inkMin.x && glyph.max.x <= layout->inkMax.x);
        FUZZ_CHECK(glyph.min.y >= layout->inkMin.y && glyph.max.y <= layout->inkMax.y);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto requests = requestsFrom(flagtable::fuzz::asText(data, size));
    flagtable::Typesetter typesetter(FLAGTABLE_SOURCE_ASSET_DIR "/fonts", {}, 64, 256);
    for (const auto& request : requests) {
        check(typesetter, request);
        typesetter.endFrame();
    }
    if (!requests.empty()) check(typesetter, requests.front());
    return 0;
}
