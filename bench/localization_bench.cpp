/*
 * Times the localization path at three depths: creating the whole catalogue component, parsing one
 * file's text, and looking names up in a catalogue already made. The first and last run inside
 * EmptyScene, whose scene builds no objects, so little but the catalogue's own work is timed.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "localization/country_table.h"
#include "localization/countrycode.h"
#include "localization/localization_file.h"
#include "platform/headless/headless_backend.h"
#include "platform/preference_keys.h"
#include "platform/runtime.h"

namespace flagtable {
namespace {

// The benchmark argument is an index into this array; DenseRange(0, 5) includes both ends, so a
// seventh language would need a wider range.
constexpr const char* kLanguages[] = {"English",   "Finnish", "Swedish",
                                      "Norwegian", "Danish",  "French"};

struct EmptyScene {
    HeadlessBackend backend;
    Preferences prefs;
    SilentOutput output;
    // Declared last, so it is destroyed first, while the backend, preferences and output it was
    // built with still exist.
    std::unique_ptr<Runtime> runtime;

    explicit EmptyScene(const char* language) {
        SceneTable scenes;
        scenes.add({0, "Empty", [](Scene&) {}});
        RuntimeOptions options;
        options.fixedFrameTime = backend.frameTime();
        options.assetRoot = FLAGTABLE_SOURCE_ASSET_DIR;
        // Set before the boot, so the language is already in place for any component added later.
        prefs.set(prefkeys::savedLanguage, language);
        runtime = std::make_unique<Runtime>(backend, prefs, scenes, output, options);
        runtime->boot("Empty");
        runtime->runFrame();
    }
};

// What a scene pays for its catalogue: the country table, reading the file
// from disk, parsing it and filling both text tables.
void CatalogueCreation(benchmark::State& state) {
    const char* language = kLanguages[state.range(0)];
    EmptyScene scene(language);
    std::size_t entries = 0;
    for (auto _ : state) {
        GameObject& object = scene.runtime->activeScene()->createRoot("catalogue");
        entries = object.addComponent<countrycode>().d_documentInfo.size();
        // Removing the object, and the frame run after it, stay out of the timing.
        state.PauseTiming();
        scene.runtime->destroy(object);
        scene.runtime->runFrame();
        state.ResumeTiming();
    }
    state.SetLabel(language);
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(CatalogueCreation)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The parser alone, on text already in memory.
void ParseLocalizationText(benchmark::State& state) {
    std::ifstream in(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/localization/zelv_loc_FI.txt",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Read once before the loop, so no disk access is timed.
    const std::string file = text.str();
    for (auto _ : state) benchmark::DoNotOptimize(parseLocalizationFile(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(ParseLocalizationText)->Unit(benchmark::kMicrosecond);

// Every country name once, as a mini-game set-up or the globe's reveals would ask.
void LookUpEveryCountry(benchmark::State& state) {
    EmptyScene scene("French");
    auto& catalogue = scene.runtime->activeScene()->createRoot("c").addComponent<countrycode>();
    for (auto _ : state) {
        for (const CountryRow& row : kCountryTable) {
            benchmark::DoNotOptimize(catalogue.GetCountryName(row.key));
        }
    }
    // Counts one item per country, so the reported rate is look-ups a second, not passes over the
    // table.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCountryCount));
}
BENCHMARK(LookUpEveryCountry)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flagtable
