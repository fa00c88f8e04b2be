// Time to redraw a large word-address tape (about 10 MB) in its window, with
// the window's own zoom-all view, and to take one step of its simulation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/forms/app.h"
#include "platform/testing/scratch_install.h"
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

// The viewer with the large tape loaded in its window.
class LargeTapeWindow {
 public:
  LargeTapeWindow() {
    testing::WriteFileBytes(dir_ / "c" / "BIG.TAP", MakeWordAddressTape());
    static char name[] = "jorrel";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "jorrel");
    frame_ = std::make_unique<FrmJorrel>(jorrel_);
    frame_->Show();
    view_ = &frame_->LoadFile("C:\\BIG.TAP");
    DoEvents();
  }
  ~LargeTapeWindow() {
    frame_.reset();
    End();
  }
  FrmView& view() { return *view_; }

 private:
  testing::ScratchInstall dir_;
  JorrelState jorrel_;
  std::unique_ptr<FrmJorrel> frame_;
  FrmView* view_ = nullptr;
};

void BM_RedrawLargeTape(benchmark::State& state) {
  LargeTapeWindow window;
  FrmView& view = window.view();
  for (auto _ : state) {
    view.Redraw(true);
    DoEvents();
  }
  state.counters["entities"] = static_cast<double>(view.Entities().size());
}
BENCHMARK(BM_RedrawLargeTape)->Unit(benchmark::kMillisecond);

// One space of the simulation: the next entity drawn and shown.
void BM_SimulationStep(benchmark::State& state) {
  LargeTapeWindow window;
  FrmView& view = window.view();
  for (auto _ : state) {
    view.StepNext();
    DoEvents();
  }
}
BENCHMARK(BM_SimulationStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
