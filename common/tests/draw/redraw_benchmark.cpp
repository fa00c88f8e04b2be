// Redrawing a design of 100 000 elements into an offscreen window: the whole
// design in view, and a tenth of it zoomed in (the visibility tests skip
// the rest). A plain program, not a test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "common/annot/dimensions.h"
#include "common/annot/texts.h"
#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

constexpr int kElements = 100000;

// Holds what the benchmarks share, built once: the design, the window and, through global calls,
// the UI resources and view size. The constructor sets the dimension style and number format
// before the loop makes its first dimension at i = 2.
struct Bench {
  DesignDatabase design;
  HWND window = nullptr;

  Bench() {
    std::array<COLORREF, kUiColourCount> colours{};
    for (int i = 0; i < kUiColourCount; ++i) colours[i] = DefaultColour(i);
    SetColourSettings(colours);
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    ConstructDesign(design);
    design.dimensionStyle = {3.0, 1.0, 1.0, 2.0, 30.0, 1};
    BuildNumberFormat(design);
    // A 1000 × 1000 mm sheet of small cells, each holding one kind.
    int i = 0;
    // The count is tested between cells, and a profile cell adds several elements at once, so
    // there are fewer cells than elements and the total can end slightly above kElements.
    while (design.elementCount < kElements) {
      // A row has 250 cells of 4 mm: i = 253 is column 3 of row 1, at (12, 4). There 253 % 20 = 13
      // gives the default case, a line to (15, 5.5).
      const double x = (i % 250) * 4.0;
      const double y = (i / 250) * 4.0;
      switch (i % 20) {
        case 0: {
          Element* profile = CreateProfile(design);
          const Point p[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
          for (int k = 0; k < 4; ++k) {
            AddProfileElement(design, profile, CreateLineTwoPoints(design, p[k], p[(k + 1) % 4], 1), p[k],
                              p[(k + 1) % 4], kProfileElemKind, 0);
          }
          profile->profile.flags = kProfileComplete;
          // Measures need the four sides in place, so this comes after the loop; the last side,
          // from p[3] to p[0], closes the outline.
          RecomputeProfileMeasures(profile);
          break;
        }
        case 1: CreateText(design, "T" + std::to_string(i), {x, y + 3}, 2.0, 0.0, nullptr); break;
        case 2: CreateLineDimension(design, {x, y}, {x + 3, y}, {x + 1.5, y + 1}); break;
        case 3:
        case 4:
        case 5: CreateCircle(design, {x + 1.5, y + 1.5}, 1.2); break;
        case 6:
        case 7:
        case 8: CreateArcThreePoints(design, {x + 1.5, y + 1.5}, {x + 3, y + 1.5}, {x + 1.5, y + 3}, 1.5); break;
        case 9: {
          Element* point = AppendElement(design, kPointKind);
          point->point.position = {x + 1, y + 1};
          break;
        }
        default: CreateLineTwoPoints(design, {x, y}, {x + 3, y + 3 * (i % 3) / 2.0}, 1); break;
      }
      ++i;
    }
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "RedrawBench";
    RegisterClass(wc);
    window = CreateWindow("RedrawBench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                          nullptr);
    PumpMessages();
    // A popup window without a border style has no frame, so its drawing area is the full 1024 by
    // 768 given to the view.
    ResizeView(1024, 768);
  }
};

Bench* bench = nullptr;

// Builds the design on first use, outside the timed loop; a later benchmark reuses it.
Bench& TheBench() {
  if (bench == nullptr) bench = new Bench;
  return *bench;
}

// Call after the last benchmark. A run whose filter matches no benchmark never builds the design,
// and then there is nothing to free.
void FreeBench() {
  if (bench == nullptr) return;
  DestroyWindow(bench->window);
  DestroyDesign(bench->design);
  FreeUiResources();
  delete bench;
  bench = nullptr;
}

void Redraw(benchmark::State& state, Point lowerLeft, Point upperRight) {
  Bench& b = TheBench();
  ZoomToWindow(lowerLeft, upperRight);
  HDC dc = GetDrawingDC(b.window);
  // Only the passes of this loop are timed; the zoom and fetching the device context are not.
  for (auto _ : state) RedrawDesign(dc, b.design, false);
  ReleaseDC(b.window, dc);
  state.counters["elements"] = b.design.elementCount;
}

void BM_RedrawWholeDesign(benchmark::State& state) { Redraw(state, {-10, -10}, {1010, 1610}); }
// The window asked for covers 100 / 4 = 25 columns by 160 / 4 = 40 rows, 1000 cells, and 25
// neighbouring cells are enough to include all 20 cases of the switch.
void BM_RedrawZoomedInTenth(benchmark::State& state) { Redraw(state, {0, 0}, {100, 160}); }

BENCHMARK(BM_RedrawWholeDesign)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawZoomedInTenth)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korv::FreeBench();
  return 0;
}
