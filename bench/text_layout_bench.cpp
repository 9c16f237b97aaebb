#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "platform/typesetter.h"

namespace flagtable {
namespace {

const char* const kFonts = FLAGTABLE_SOURCE_ASSET_DIR "/fonts";

// A country name too long for its box at the label's size, wrapped and shrunk.
TextLayoutRequest countryName() {
    TextLayoutRequest r;
    r.text = "Saint-Vincent-et-les-Grenadines";
    r.pixelSize = 60;
    r.boxWidth = 420;
    r.boxHeight = 150;
    r.wrap = true;
    r.minPixelSize = 24;
    return r;
}

TextLayoutRequest infoParagraph() {
    std::ifstream in(
        std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/localization/app_info_text_2018_FR.txt",
        std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    TextLayoutRequest r;
    r.text = text.str();
    r.pixelSize = 30;
    r.align = TextAlign::Left;
    r.boxWidth = 1500;
    r.boxHeight = 900;
    r.wrap = true;
    return r;
}

TextLayoutRequest labelCase(int index) {
    return index == 0 ? countryName() : infoParagraph();
}

void setLabel(benchmark::State& state, const TextLayoutRequest& r, Typesetter& typesetter) {
    const auto layout = typesetter.layout(r);
    state.SetLabel(state.range(0) == 0 ? "country name" : "info paragraph");
    state.counters["glyphs"] = static_cast<double>(layout->glyphs.size());
    state.counters["lines"] = layout->lineCount;
    state.counters["px"] = layout->pixelSize;
}

// Laid out again every frame, as when the text or its box changes; the atlas
// already holds the glyphs.
void LayOutUncached(benchmark::State& state) {
    Typesetter typesetter(kFonts, nullptr);
    TextLayoutRequest r = labelCase(static_cast<int>(state.range(0)));
    setLabel(state, r, typesetter);
    const float height = r.boxHeight;
    int frame = 0;
    for (auto _ : state) {
        r.boxHeight = height + static_cast<float>(++frame % 1000) / 1000;
        benchmark::DoNotOptimize(typesetter.layout(r));
        typesetter.endFrame();
    }
}
BENCHMARK(LayOutUncached)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The same text every frame: a look-up.
void LayOutCached(benchmark::State& state) {
    Typesetter typesetter(kFonts, nullptr);
    const TextLayoutRequest r = labelCase(static_cast<int>(state.range(0)));
    setLabel(state, r, typesetter);
    for (auto _ : state) {
        benchmark::DoNotOptimize(typesetter.layout(r));
        typesetter.endFrame();
    }
}
BENCHMARK(LayOutCached)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The first time: reading the fonts and drawing every glyph into the atlas.
void LayOutFirstTime(benchmark::State& state) {
    const TextLayoutRequest r = labelCase(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Typesetter typesetter(kFonts, nullptr);
        benchmark::DoNotOptimize(typesetter.layout(r));
    }
}
BENCHMARK(LayOutFirstTime)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
