#pragma once
// How a line or a polyline of a DXF drawing lies against the drawing's
// plane, from the heights of its points. Level at one height, it comes in
// as drawn. Rising, it comes in laid flat when its plan is its true shape
// within kLayFlatTolerance (its whole plan length against its whole true
// length: a drawing a hair off flat, such as a sheet tilted by a quarter
// of a degree); steeper, laid flat it would come in foreshortened, and it
// is left out. The whole length is judged, not each segment on its own: a
// slope drawn in many short segments, each short by less than the
// tolerance, would come in short by the sum of them all.
#include <cmath>

#include "common/model/point.h"
#include "common/model/tolerances.h"

namespace korv {

// Heights that differ by the tolerance or more: the two points do not lie
// in one plane parallel to the drawing's.
inline bool DxfHeightsDiffer(double a, double b) { return !(std::fabs(a - b) < kCoincidenceTolerance); }

enum class DxfFlatness { Level, LaidFlat, Steep };

// The points of a line or polyline in order, each with its height.
class DxfHeights {
 public:
  void Add(const Point& at, double height);
  // The segment from the last point back to the first (a closed polyline).
  void Close();
  DxfFlatness Flatness() const;
  double Lowest() const { return lowest_; }
  double Highest() const { return highest_; }

 private:
  void Segment(const Point& from, double fromHeight, const Point& to, double toHeight);

  bool any_ = false;
  bool differ_ = false;  // a point lies at another height than the first
  Point first_{0.0, 0.0};
  Point last_{0.0, 0.0};
  double firstHeight_ = 0.0;
  double lastHeight_ = 0.0;
  double lowest_ = 0.0;
  double highest_ = 0.0;
  double shortfall_ = 0.0;  // how far the whole plan falls short of the true length
};

}  // namespace korv
