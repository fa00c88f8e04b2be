// The document's active point, shown as a small circle. (0, 0) exactly means
// there is no active point: nothing is drawn for it.
#pragma once

#include "common/model/point.h"
#include "common/model/services.h"

namespace korv {

class ActivePointMarker {
 public:
  Point point;
};

// Erases the circle at the old point, stores the new one and draws it there.
void DrawActivePointMarker(ActivePointMarker& marker, DrawSink* dc, const Point& point);
// Draws (draw) or erases the circle at the stored point.
void DrawMarkerCircle(const ActivePointMarker& marker, DrawSink* dc, bool draw);

}  // namespace korv
