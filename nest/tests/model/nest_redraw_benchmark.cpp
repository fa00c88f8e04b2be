// Redrawing a full plate into an offscreen window: 2,000 placed parts (a
// rectangle with a hole and a lead-in each) with their cutting-order
// numbers and cutting-direction arrows, as every pan and zoom of a large
// nest draws them. A plain program, not a test.
#include <benchmark/benchmark.h>

#include <array>

#include "common/component/component.h"
#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "nest/model/nest_model.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

constexpr int kColumns = 50;
constexpr int kRows = 40;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

Element* Square(DesignDatabase& nest, const Point (&corners)[4]) {
  Element* profile = CreateProfile(nest);
  for (int i = 0; i < 4; ++i) {
    Point b = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, nest, profile, CreateLineTwoPoints(nest, corners[i], b, 1), b, true);
  }
  CloseProfile(nullptr, nest, profile, &corners[0], kPlateCloseTolerance);
  return profile;
}

// A 50 x 30 plate with a 10 x 10 hole, both cut with a line lead-in.
Element* MakePart(DesignDatabase& nest) {
  Element* outline = Square(nest, {{0, 0}, {50, 0}, {50, 30}, {0, 30}});
  Element* hole = Square(nest, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  Element* component = CreateComponent(nest, "c:", "job1", "part.cmp", "", 0);
  LeadInRecord in{};
  in.type = 123;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  CreateComponentElement(nest, component, outline, kRoleClosedMajor, &in, &out);
  CreateComponentElement(nest, component, hole, kRoleMinor, &in, &out);
  return component;
}

struct Bench {
  DesignDatabase nest;
  HWND window = nullptr;

  Bench() {
    std::array<COLORREF, kUiColourCount> colours{};
    for (int i = 0; i < kUiColourCount; ++i) colours[i] = DefaultColour(i);
    SetColourSettings(colours);
    LoadUiResources(1, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Nesting);
    ConstructDesign(nest);
    Element* header = CreateNestHeader(nest);
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    BuildPlateOutline(nest);
    Element* part = MakePart(nest);
    int order = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        Element* placed = CreatePlacedInstance(nest, part, {10.0 + column * 59.0, 10.0 + row * 37.0}, 0, 1, 0, 0, 0);
        placed->order = ++order;  // the cutting-order number drawn beside it
      }
    }
    DisplaySwitches& show = Switches();
    show.showCuttingOrder = true;
    show.showCuttingDirection = true;
    show.arrowPlacement = ArrowPlacement::kAllElements;
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "NestRedrawBench";
    RegisterClass(wc);
    window = CreateWindow("NestRedrawBench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                          nullptr, nullptr);
    PumpMessages();
    ResizeView(1024, 768);
  }
};

void BM_RedrawNestOf2000Parts(benchmark::State& state) {
  static Bench* bench = new Bench;  // one nest for every run of the program
  Point lowerLeft{-50, -50}, upperRight{3050, 1550};
  ZoomToWindow(lowerLeft, upperRight);
  HDC dc = GetDrawingDC(bench->window);
  for (auto _ : state) RedrawDesign(dc, bench->nest, false);
  ReleaseDC(bench->window, dc);
  state.counters["parts"] = kColumns * kRows;
}

BENCHMARK(BM_RedrawNestOf2000Parts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
