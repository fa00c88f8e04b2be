// Small builders for the geometry tests.
#pragma once

#include <cmath>

#include "common/geom/line_construct.h"
#include "common/model/element.h"
#include "common/model/services.h"

namespace korv::testing {

inline LineData Segment(Point a, Point b) {
  LineData l{};
  l.segment = 1;
  SetLineFromPoints(l, a, b);
  return l;
}

inline LineData Endless(Point a, Point b) {
  LineData l = Segment(a, b);
  l.segment = 0;
  return l;
}

inline CircleData Full(Point c, double r) {
  CircleData k{};
  k.radius = r;
  k.centre = c;
  k.start = {c.x + r, c.y};
  k.end = k.start;
  return k;
}

// Arc from angle a1 to a2 (degrees), counter-clockwise.
inline CircleData Arc(Point c, double r, double a1, double a2) {
  CircleData k = Full(c, r);
  k.arc = 1;
  double r1 = a1 * M_PI / 180.0;
  double r2 = a2 * M_PI / 180.0;
  k.start = {c.x + r * std::cos(r1), c.y + r * std::sin(r1)};
  k.end = {c.x + r * std::cos(r2), c.y + r * std::sin(r2)};
  return k;
}

// Counts what a trim draws and erases.
class RecordingDrawSinkLite : public DrawSink {
 public:
  void DrawElement(DesignDatabase&, Element&, PenRef pen) override {
    if (pen == ErasePen()) {
      ++erased;
    } else {
      ++drawn;
    }
  }
  PenRef ErasePen() const override { return &erasePen_; }
  void DrawMarkerCircle(const Point&, bool) override {}
  int erased = 0;
  int drawn = 0;

 private:
  int erasePen_ = 0;
};

}  // namespace korv::testing

#define EXPECT_POINT_NEAR(actual, ex, ey, tol) \
  do {                                          \
    EXPECT_NEAR((actual).x, (ex), (tol));       \
    EXPECT_NEAR((actual).y, (ey), (tol));       \
  } while (0)
