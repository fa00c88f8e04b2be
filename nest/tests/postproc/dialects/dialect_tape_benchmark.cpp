// Writing the tape of a nest of 2,000 parts (a hole and a square each, with
// their leads) through a Burny and a NUM1060 class, to the tape file,
// without verifying. A plain program, not a test.
#include <benchmark/benchmark.h>

#include "nest/tests/postproc/dialects/dialect_fixture.h"
#include "nest/tests/postproc/dialects/golden_run.h"

namespace korv {
namespace {

// The test installation of the machine-class tests, used outside a test.
class Installation : public testing::DialectTest {
 public:
  Installation() { SetUp(); }
  ~Installation() override { TearDown(); }
  void TestBody() override {}
  using DialectTest::Make;
  using DialectTest::Tape;
};

void WriteTape(benchmark::State& state, int kind, int cutMode) {
  Installation install;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pp = install.Make(kind, cutMode);
    testing::GoldenRun run(*pp);
    run.Run({.gridParts = 2000});
    pp->Cleanup();
    bytes = pp->TapeBytes().size();
  }
  state.counters["tape bytes"] = static_cast<double>(bytes);
}

void BM_BurnyTape(benchmark::State& state) { WriteTape(state, kBurnyKind, 0); }
void BM_Num1060AbsoluteTape(benchmark::State& state) { WriteTape(state, kNum1060Kind, 1); }

BENCHMARK(BM_BurnyTape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Num1060AbsoluteTape)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
