#if FLAGTABLE_HAS_SDL

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sdl/resident_pages.h"

namespace flagtable {
namespace {

// The pass the desktop makes once a minute as it sleeps, over the benchmark's
// own pages and 40 MB more written, about what the app holds in a round.
void PagesInMemoryReadBack(benchmark::State& state) {
    // Zeroed as it is made: every page written.
    const std::vector<char> held(40 << 20);
    std::size_t pages = 0;
    for (auto _ : state) pages = touchResidentPages();
    if (pages == 0) return state.SkipWithError("this system does not let a process read itself");
    state.counters["pages"] = static_cast<double>(pages);
    benchmark::DoNotOptimize(held.data());
}
BENCHMARK(PagesInMemoryReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flagtable

#endif
