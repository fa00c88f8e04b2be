// The drilling path drawn over the component: the clamping lines, the moves
// between hits and, for every hit, the arcs joining the holes its spindles
// drill at once to the lead hole. The same drawing serves the screen and
// the printout.
#pragma once

#include "common/model/point.h"
#include "design/drill/drill_job.h"

namespace korv {

struct Element;

enum class PreviewPen { kClampLine, kMove, kSpindle };

// Where the preview draws (world coordinates).
class PathPreviewSink {
 public:
  virtual ~PathPreviewSink() = default;
  virtual void Line(PreviewPen pen, const Point& from, const Point& to) = 0;
  // The counter-clockwise arc from start to end.
  virtual void Arc(PreviewPen pen, const Point& centre, const Point& start, const Point& end, double radius) = 0;
};

void DrawPathPreview(PathPreviewSink& sink, DrillJob& job, const Element* component);

}  // namespace korv
