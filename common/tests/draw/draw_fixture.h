#pragma once
// A drawing fixture: the program's pens made from thirteen distinct colours
// (colour i is RGB(i + 1, 0, 0), so a recorded pen names its colour slot),
// a 1000 × 700 pixel view of world (0, 0)-(1000, 700) at one pixel per
// millimetre, a recording device context and a document, with message
// boxes scripted so an unexpected one fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"

namespace korv::testing {

class DrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginUiScript();
    UiResources() = UiResourceSet{};
    std::array<COLORREF, kUiColourCount> colours{};
    for (int i = 0; i < kUiColourCount; ++i) colours[i] = RGB(i + 1, 0, 0);
    SetColourSettings(colours);
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    Switches() = DisplaySwitches{};
    ProgramDisplay() = DisplayState{};
    Redraw() = RedrawState{};
    Drawing() = DrawingContext{};
    CurrentPens() = PenTriple{};
    View() = ViewMapping{};
    ViewMapping& v = View();
    v.clientWidth = 1000;
    v.clientHeight = 700;
    v.xmin = 0;
    v.xmax = 1000;
    v.ymin = 0;
    v.ymax = 700;
    v.scale = 1.0;
    RecomputePixelSizes();
    ProgramConfiguration().user.DirectionArrow = MakeDirectionArrow(10, 90);
    ConstructDesign(design_);
    design_.dimensionStyle = {5.0, 2.0, 3.0, 4.0, 60.0, 2};
    BuildNumberFormat(design_);
    Drawing().document = &design_;
    dc_ = CreateRecorderDC(1000, 700);
  }
  void TearDown() override {
    DeleteDC(dc_);
    Drawing().document = nullptr;
    DestroyDesign(design_);
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
    FreeUiResources();
  }

  // The recorded pen selection of a pen: "SelectPen style width colour".
  static std::string PenCall(HPEN pen) {
    HDC probe = CreateRecorderDC(10, 10);
    SelectObject(probe, pen);
    std::vector<std::string> calls = RecordedCalls(probe);
    DeleteDC(probe);
    return calls.empty() ? std::string() : calls.back();
  }
  std::vector<std::string> Calls() const { return RecordedCalls(dc_); }
  // Calls whose name starts with `op`.
  std::vector<std::string> Only(const std::string& op) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      if (c.compare(0, op.size() + 1, op + " ") == 0 || c == op) out.push_back(c);
    }
    return out;
  }
  bool Has(const std::string& call) const {
    const std::vector<std::string> calls = Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  void Reset() {
    DeleteDC(dc_);
    dc_ = CreateRecorderDC(1000, 700);
  }

  // Geometry records (not drawn).
  Element* Line(Point a, Point b, bool segment = true) {
    Element* e = AppendElement(design_, kLineKind);
    e->line.segment = segment ? 1 : 0;
    e->line.start = a;
    e->line.end = b;
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    e->line.cos = (b.x - a.x) / l;
    e->line.sin = (b.y - a.y) / l;
    e->line.d = e->line.cos * a.y - e->line.sin * a.x;
    e->line.t1 = a.x * e->line.cos + a.y * e->line.sin;
    e->line.t2 = b.x * e->line.cos + b.y * e->line.sin;
    return e;
  }
  Element* Circle(Point centre, double radius, bool arc = false, Point start = {}, Point end = {}) {
    Element* e = AppendElement(design_, kCircleKind);
    e->circle.arc = arc ? 1 : 0;
    e->circle.radius = radius;
    e->circle.centre = centre;
    e->circle.start = arc ? start : Point{centre.x + radius, centre.y};
    e->circle.end = arc ? end : e->circle.start;
    return e;
  }
  Element* PointAt(Point p) {
    Element* e = AppendElement(design_, kPointKind);
    e->point.position = p;
    return e;
  }
  struct Piece {
    Element* base;
    Point destination;
    int direction = 1;
    bool preCut = false;
  };
  // A profile over the pieces; flags as the profile record keeps them.
  // The profile goes to the head of the list, so the document frees it
  // before the geometry it lies on.
  Element* Profile(const std::vector<Piece>& pieces, std::uint8_t flags, Point start, double area = 1.0) {
    Element* p = AllocateElement(design_, kProfileKind);
    p->next = design_.first;
    if (design_.first != nullptr) design_.first->prev = p;
    design_.first = p;
    if (design_.last == nullptr) design_.last = p;
    Element* previous = nullptr;
    for (const Piece& piece : pieces) {
      Element* e = AllocateElement(design_, kProfileElemKind);
      e->pfElem.base = piece.base;
      e->pfElem.direction = static_cast<std::int8_t>(piece.direction);
      e->pfElem.destination = piece.destination;
      e->pfElem.preCut = piece.preCut ? 1 : 0;
      e->prev = previous;
      if (previous != nullptr) {
        previous->next = e;
      } else {
        p->profile.first = e;
      }
      previous = e;
      ++piece.base->useCount;
    }
    p->profile.last = previous;
    p->profile.count = static_cast<std::int32_t>(pieces.size());
    p->profile.flags = flags;
    p->profile.startPoint = start;
    p->profile.area = area;
    return p;
  }
  // A closed square of side s at (x, y), counter-clockwise.
  Element* Square(double x, double y, double s) {
    Element* a = Line({x, y}, {x + s, y});
    Element* b = Line({x + s, y}, {x + s, y + s});
    Element* c = Line({x + s, y + s}, {x, y + s});
    Element* d = Line({x, y + s}, {x, y});
    for (Element* e : {a, b, c, d}) e->hidden = 1;
    return Profile({{a, {x + s, y}}, {b, {x + s, y + s}}, {c, {x, y + s}}, {d, {x, y}}}, kProfileComplete, {x, y},
                   s * s);
  }

  DesignDatabase design_;
  HDC dc_ = nullptr;
};

}  // namespace korv::testing
