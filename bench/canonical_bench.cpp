// Time of one canonical form on generated levels of about 40, 400 and 4000
// floor cells.
#include <benchmark/benchmark.h>

#include <random>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace {

// Sixteen levels are generated and built into grids before the timed loop, which then takes them
// in turn. One workspace serves all iterations, so its setup is not timed either.
void BM_ComputeCanonicalForm(benchmark::State& state) {
    // The fixed seed restarts the same random sequence on each call, so timings stay comparable.
    std::mt19937 rng(42);
    std::vector<std::unique_ptr<krovane::collection::Level>> levels;
    for (int i = 0; i < 16; ++i) {
        std::vector<std::string> rows =
            krovane::testing::randomLevel(rng, static_cast<int>(state.range(0)));
        levels.push_back(krovane::collection::buildGrid(rows, 1));
    }
    krovane::canonical::CanonicalWorkspace workspace;
    std::size_t i = 0;
    for (auto _ : state) {
        const krovane::collection::Level& level = *levels[i++ % levels.size()];
        auto form = workspace.computeCanonicalForm(level);
        benchmark::DoNotOptimize(form);
    }
}

BENCHMARK(BM_ComputeCanonicalForm)->Arg(40)->Arg(400)->Arg(4000);

}  // namespace

BENCHMARK_MAIN();
