// A design with a recording drawing sink, the shape library's state reset
// and helpers that read developed pieces back as polygons.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/profile/profile_options.h"
#include "common/settings/settings.h"
#include "design/shapes/shape_parameters.h"

namespace korv::testing {

class RecordingDraw : public DrawSink {
 public:
  void DrawElement(DesignDatabase&, Element& element, PenRef) override { drawn.push_back(&element); }
  PenRef ErasePen() const override { return nullptr; }
  void DrawMarkerCircle(const Point&, bool) override {}
  std::vector<Element*> drawn;
};

struct ShapeDoc {
  ProgramContext program;
  DesignDatabase design;
  RecordingDraw draw;
  ShapeDoc() {
    ConstructDesign(design, &program);
    GetProfileOptions() = ProfileOptions{};
    ShapeState() = ShapeLibraryState{};
    ProgramConfiguration().user.SDLOption = {};
    ProgramConfiguration().user.StandardMacros = {};
  }
  ~ShapeDoc() { ShapeState() = ShapeLibraryState{}; }

  std::vector<Element*> OfKind(int kind) const {
    std::vector<Element*> out;
    for (Element* e = design.first; e != nullptr; e = e->next) {
      if (e->kind == kind) out.push_back(e);
    }
    return out;
  }
  std::vector<Element*> Profiles() const { return OfKind(kProfileKind); }
};

// The corners of a profile of straight lines, in chain order.
inline std::vector<Point> Vertices(const Element* profile) {
  std::vector<Point> out;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    out.push_back(ElementStartPoint(profile, e));
  }
  return out;
}

inline double ShoelaceArea(const std::vector<Point>& v) {
  double a = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point& p = v[i];
    const Point& q = v[(i + 1) % v.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) / 2;
}

inline double Perimeter(const std::vector<Point>& v) {
  double l = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point& p = v[i];
    const Point& q = v[(i + 1) % v.size()];
    l += std::hypot(q.x - p.x, q.y - p.y);
  }
  return l;
}

// The extent of the polygon along a line across it: with `alongY` the
// line y = c and the result is the x span, else the line x = c.
inline double SpanAcross(const std::vector<Point>& v, double c, bool alongY) {
  double lo = 1e300, hi = -1e300;
  for (std::size_t i = 0; i < v.size(); ++i) {
    Point p = v[i], q = v[(i + 1) % v.size()];
    double pc = alongY ? p.y : p.x, qc = alongY ? q.y : q.x;
    double po = alongY ? p.x : p.y, qo = alongY ? q.x : q.y;
    if (std::fabs(pc - c) < 1e-9 && std::fabs(qc - c) < 1e-9) {
      lo = std::min({lo, po, qo});
      hi = std::max({hi, po, qo});
    } else if ((pc - c) * (qc - c) <= 0 && pc != qc) {
      double o = po + (qo - po) * (c - pc) / (qc - pc);
      lo = std::min(lo, o);
      hi = std::max(hi, o);
    }
  }
  return hi - lo;
}

// A rectangle-to-rectangle transformer with offset outlines, no side cut.
inline TransformerParameters RectangleTransformerRecord() {
  TransformerParameters p;
  p.topShape = kTopRectangle;
  p.bottomShape = kBottomRectangle;
  p.height = 600;
  p.topX = 400;
  p.topY = 300;
  p.bottomX = 1000;
  p.bottomY = 800;
  p.offsetX = 100;
  p.offsetY = -50;
  p.sideCut = 0;
  return p;
}

// A circle on top of the given bottom shape (slot, semi-rectangle or
// rectangle), with offset outlines, no side cut.
inline TransformerParameters CircleTransformerRecord(int bottomShape) {
  TransformerParameters p;
  p.topShape = kTopCircle;
  p.bottomShape = bottomShape;
  p.height = 600;
  p.topDiameter = 500;
  p.bottomDiameter = 300;
  p.bottomX = bottomShape == kBottomSlot ? 900 : 800;
  p.bottomY = 700;
  p.offsetX = 60;
  p.offsetY = -40;
  p.sideCut = 0;
  return p;
}

struct Box {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};
inline Box BoxOf(const std::vector<Point>& v) {
  Box b;
  for (const Point& p : v) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

}  // namespace korv::testing
