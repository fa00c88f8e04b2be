#pragma once
// The clamp window: the band of nest x that the machine reaches at one
// clamp position, from s to s + PlateClampIncX. A point is inside when
// s - 0.0005 < x < s + PlateClampIncX - 0.0005: a point on a clamp line is
// left to the next position. The last position has no next one, so its
// window holds its right boundary too (x < s + PlateClampIncX + 0.0005):
// the far edge of a plate that is a whole number of clamp positions long
// is cut there. Here are the clip points of straight and circular moves at
// its boundaries and the x extent of an arc.
#include <optional>

#include "common/model/point.h"

namespace korv {

struct ClampArc {
  Point start;
  Point end;
  Point centre;
  int direction;  // +1 counter-clockwise, -1 clockwise
};

// The largest and smallest x an arc reaches; an arc whose start and end
// coincide (within 0.0005) is a full circle.
double ArcMaxX(const ClampArc& arc);
double ArcMinX(const ClampArc& arc);

class ClampWindow {
 public:
  ClampWindow(double left, double width, bool last = false) : left_(left), right_(left + width), last_(last) {}
  double Left() const { return left_; }
  double Right() const { return right_; }
  // Where the outside beyond the right boundary begins.
  double RightLimit() const;
  bool Contains(double x) const;
  // Whether a move from x0 to x1 starts beyond one boundary and ends
  // beyond the other.
  bool Crosses(double x0, double x1) const;
  // Whether x lies on the left boundary; on the right one, where a later
  // clamp position begins.
  bool OnLeftBoundary(double x) const;
  bool OnRightBoundary(double x) const;
  // Where the straight move crosses the boundary it enters by (the one on
  // its start's side: a move from a point on a boundary enters there) or
  // leaves by (the one ahead of it).
  Point ClipStraight(const Point& from, const Point& to, bool entering) const;
  // The first point, followed along the arc from its start, where it enters
  // (entering) or leaves the window; none when it does not.
  std::optional<Point> ClipArc(const ClampArc& arc, bool entering) const;

 private:
  double left_;
  double right_;
  bool last_;
};

}  // namespace korv
