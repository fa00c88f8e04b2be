/*
 * Draws a drilling job into a sink: first the clamp lines across the component, then the path. The
 * second part resets the job's own cursors and walks them from region to tool to hit to hole, so
 * it disturbs any other walk of the same job. Moves join the lead holes, starting from the datum,
 * and arcs tie the other holes of a hit to its lead.
 */
#include "design/drill/path_preview.h"

#include <cmath>

#include "common/model/element.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

// The vector turned clockwise by 60 degrees.
Point TurnClockwise60(const Point& v) {
  const double c = 0.5;
  const double s = std::sqrt(3.0) / 2;
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

}  // namespace

void DrawPathPreview(PathPreviewSink& sink, DrillJob& job, const Element* component) {
  const Point datum = job.datum;
  const Point low = component != nullptr ? component->cmp.lowerLeft : datum;
  const Point high = component != nullptr ? component->cmp.upperRight : datum;
  bool belowDatum = false;
  for (ClampRegion* region = job.firstRegion; region != nullptr; region = region->next) {
    const bool atDatum = std::fabs(region->start) < kCoincidenceTolerance;
    // The line at the datum is left out unless an earlier region starts below it: starts 0 and
    // 1500 draw one line, -500 and 0 draw two.
    if (!(atDatum && !belowDatum)) {
      if (region->alongX != 0) {
        const double x = datum.x + region->start;
        sink.Line(PreviewPen::kClampLine, {x, high.y}, {x, low.y});
      } else {
        const double y = datum.y + region->start;
        sink.Line(PreviewPen::kClampLine, {high.x, y}, {low.x, y});
      }
    }
    if (region->start < 0) belowDatum = true;
  }

  Point previous = datum;
  ResetJobCursors(job);
  while (NextClampRegion(job, nullptr) != 0) {
    while (NextRegionTool(job, nullptr) != 0) {
      while (NextHit(job) != 0) {
        double x = 0, y = 0;
        int spindle = 0;
        bool lead = true;
        Point leadHole{};
        while (NextHoleInHit(job, &x, &y, &spindle) != 0) {
          const Point hole{x, y};
          if (lead) {
            sink.Line(PreviewPen::kMove, previous, hole);
            previous = hole;
            leadHole = hole;
            lead = false;
            continue;
          }
          const Point v{hole.x - leadHole.x, hole.y - leadHole.y};
          // Lead, hole and centre form an equilateral triangle: a lead at 0,0 and a hole at 100,0
          // give the centre 50,-86.6 and radius 100.
          const Point turned = TurnClockwise60(v);
          const Point centre{leadHole.x + turned.x, leadHole.y + turned.y};
          // Seen from that centre the hole lies 60 degrees before the lead.
          sink.Arc(PreviewPen::kSpindle, centre, hole, leadHole, std::hypot(v.x, v.y));
        }
      }
    }
  }
}

}  // namespace korv
