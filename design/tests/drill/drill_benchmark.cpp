// Spindle grouping of a 1000-hole row on three spindles, and the "Ultimate"
// path optimisation of a 200-hole region tool.
#include <benchmark/benchmark.h>

#include <vector>

#include "design/drill/spindles.h"
#include "design/drill/tool_paths.h"

namespace korv {
namespace {

void SolveThousandHoleRow(benchmark::State& state) {
  std::vector<JobHole> holes(1000);
  for (auto _ : state) {
    SpindleAllocator allocator;
    allocator.ConfigureSpindles(3, 50, 100);
    for (int i = 0; i < 1000; ++i) allocator.AddCandidate(i * 37.0 + (i % 7) * 3.0, 0, &holes[i]);
    allocator.Solve();
    benchmark::DoNotOptimize(allocator.Hits());
  }
}
BENCHMARK(SolveThousandHoleRow)->Unit(benchmark::kMillisecond);

void UltimateOnTwoHundredHoles(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DrillJob job;
    SetDatum(job, {0, 0});
    ClampRegion* base = CreateClampRegion(job, 0, 0, 1);
    RegionTool* rt = AddRegionTool(base, CreateDrillTool(job, kHoleTool, 10, 0, 0, 0));
    unsigned seed = 12345;
    for (int i = 0; i < 200; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double x = (seed >> 8) % 3000;
      seed = seed * 1103515245u + 12345u;
      const double y = (seed >> 8) % 1500;
      AddJobHole(job, rt, {x, y});
    }
    state.ResumeTiming();
    OptimiseToolPaths(job, 5);
    benchmark::DoNotOptimize(rt->pathCost);
  }
}
BENCHMARK(UltimateOnTwoHundredHoles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
