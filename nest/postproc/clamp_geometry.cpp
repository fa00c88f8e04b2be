#include "nest/postproc/clamp_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geom/numeric.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

bool SamePoint(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kCoincidenceTolerance && std::fabs(a.y - b.y) < kCoincidenceTolerance;
}

// Angle of p about c in [0, 2pi).
double AngleAbout(const Point& p, const Point& c) { return NormaliseAngle(std::atan2(p.y - c.y, p.x - c.x)); }

}  // namespace

double ArcMaxX(const ClampArc& arc) {
  const double r = std::hypot(arc.start.x - arc.centre.x, arc.start.y - arc.centre.y);
  if (SamePoint(arc.start, arc.end)) return arc.centre.x + r;
  const double a0 = AngleAbout(arc.start, arc.centre);
  double a1 = AngleAbout(arc.end, arc.centre);
  if (arc.direction >= 0) {
    if (a1 <= a0) a1 += TWO_PI;
  } else if (a0 <= a1) {
    a1 += TWO_PI;
  }
  return a1 < TWO_PI ? std::max(arc.start.x, arc.end.x) : arc.centre.x + r;
}

double ArcMinX(const ClampArc& arc) {
  auto mirror = [&arc](const Point& p) { return Point{2 * arc.centre.x - p.x, p.y}; };
  const ClampArc mirrored{mirror(arc.start), mirror(arc.end), arc.centre, -arc.direction};
  return 2 * arc.centre.x - ArcMaxX(mirrored);
}

double ClampWindow::RightLimit() const {
  return last_ ? right_ + kCoincidenceTolerance : right_ - kCoincidenceTolerance;
}

bool ClampWindow::Contains(double x) const { return left_ - kCoincidenceTolerance < x && x < RightLimit(); }

bool ClampWindow::Crosses(double x0, double x1) const {
  const auto leftOf = [this](double x) { return x <= left_ - kCoincidenceTolerance; };
  const auto rightOf = [this](double x) { return x >= RightLimit(); };
  return (leftOf(x0) && rightOf(x1)) || (rightOf(x0) && leftOf(x1));
}

bool ClampWindow::OnLeftBoundary(double x) const { return std::fabs(x - left_) < kCoincidenceTolerance; }

bool ClampWindow::OnRightBoundary(double x) const {
  return !last_ && std::fabs(x - right_) < kCoincidenceTolerance;
}

Point ClampWindow::ClipStraight(const Point& from, const Point& to, bool entering) const {
  // A point on a clamp line lies outside the window to its left, so a move
  // from there that heads left enters by that line: it is cut in this
  // window, not from the far boundary.
  double boundary;
  if (entering) {
    boundary = from.x >= RightLimit() ? right_ : left_;
  } else {
    boundary = to.x < from.x ? left_ : right_;
  }
  const double dx = to.x - from.x;
  // A move that runs within the tolerance of the boundary meets it, if at
  // all, between its ends; one along it meets it where it starts.
  const double t = dx != 0 ? std::clamp((boundary - from.x) / dx, 0.0, 1.0) : 0.0;
  return {boundary, from.y + (to.y - from.y) * t};
}

std::optional<Point> ClampWindow::ClipArc(const ClampArc& arc, bool entering) const {
  const Point& c = arc.centre;
  const double r = std::hypot(arc.start.x - c.x, arc.start.y - c.y);
  if (!(r > 0)) return std::nullopt;
  const int sense = arc.direction < 0 ? -1 : 1;
  const double a0 = AngleAbout(arc.start, c);
  double sweep = SamePoint(arc.start, arc.end) ? TWO_PI : NormaliseAngle(sense * (AngleAbout(arc.end, c) - a0));
  if (sweep == 0) sweep = TWO_PI;

  struct Crossing {
    double offset;
    Point point;
  };
  std::vector<Crossing> crossings;
  for (double boundary : {left_, right_}) {
    const double d = (boundary - c.x) / r;
    if (d < -1 || d > 1) continue;
    const double a = std::acos(d);
    for (double angle : {a, -a}) {
      double offset = NormaliseAngle(sense * (angle - a0));
      // The start itself lies on the boundary.
      if (offset > TWO_PI - kDegenerateTolerance) offset = 0;
      if (offset <= sweep + kDegenerateTolerance) {
        crossings.push_back({offset, {boundary, c.y + r * std::sin(angle)}});
      }
    }
  }
  std::sort(crossings.begin(), crossings.end(),
            [](const Crossing& a, const Crossing& b) { return a.offset < b.offset; });
  // Which side the arc runs on just after a crossing tells an entry from an
  // exit (and a touch from both).
  const double probe = std::min(1e-6, 1e-4 / r);
  // An arc that starts on a boundary and heads out of the window leaves it
  // at its start.
  for (const Crossing& crossing : crossings) {
    const double after = a0 + sense * (crossing.offset + probe);
    const double x = c.x + r * std::cos(after);
    const bool inside = left_ < x && x < right_;
    if (inside == entering) return crossing.point;
  }
  return std::nullopt;
}

}  // namespace korv
