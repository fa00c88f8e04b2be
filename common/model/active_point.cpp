/*
 * Moves the active-point circle: the old one is erased while its point is still stored, then the
 * new point replaces it and is drawn.
 */
#include "common/model/active_point.h"

namespace korv {

void DrawMarkerCircle(const ActivePointMarker& marker, DrawSink* dc, bool draw) {
  // (0, 0) exactly stands for "no active point".
  if (marker.point.x == 0.0 && marker.point.y == 0.0) return;
  if (dc != nullptr) dc->DrawMarkerCircle(marker.point, draw);
}

void DrawActivePointMarker(ActivePointMarker& marker, DrawSink* dc, const Point& point) {
  DrawMarkerCircle(marker, dc, false);
  marker.point = point;
  DrawMarkerCircle(marker, dc, true);
}

}  // namespace korv
