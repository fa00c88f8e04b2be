// Time to redraw a large word-address tape (about 10 MB) in its window, with
// the window's own zoom-all view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/forms/app.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv {
namespace {

constexpr size_t kTapeBytes = 10 * 1024 * 1024;

// The same cutting program of square parts as the loading benchmark's.
std::string MakeWordAddressTape() {
  std::string tape = "N1 G71\r\n%\r\n";
  long n = 10;
  for (int part = 0; tape.size() < kTapeBytes; ++part) {
    double x = (part % 50) * 120.0;
    double y = (part / 50 % 50) * 120.0;
    tape += FormatC("N%ld G0 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M4\r\n", n += 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 90, y);
    tape += FormatC("N%ld G3 X%.3f Y%.3f I%.3f J%.3f\r\n", n += 10, x + 100, y + 10, x + 90, y + 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 100, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M3\r\n", n += 10);
  }
  return tape + "%\r\n";
}

void BM_RedrawLargeTape(benchmark::State& state) {
  testing::TempDir dir;
  setenv("KORVALINE_WINDIR", dir.path().c_str(), 1);
  std::filesystem::create_directories(dir / "c");
  testing::WriteFileBytes(dir / "drives.map", "C:=" + (dir / "c").string() + "\n");
  testing::WriteFileBytes(dir / "c" / "BIG.TAP", MakeWordAddressTape());
  static char name[] = "jorrel";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "jorrel");
  JorrelState jorrel;
  FrmJorrel frame(jorrel);
  frame.Show();
  FrmView& view = frame.LoadFile("C:\\BIG.TAP");
  DoEvents();
  for (auto _ : state) {
    view.Redraw(true);
    DoEvents();
  }
  state.counters["entities"] = static_cast<double>(view.Entities().size());
  End();
}
BENCHMARK(BM_RedrawLargeTape)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
