// Spline smoothing: an unfinished profile whose corners mark a row of
// points becomes a smooth curve through them, approximated by short lines.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// The tolerance command 7700 uses.
inline constexpr double kSplineTolerance = 0.25;
// Depth of a span's subdivision stack: a span needing more is taken as fine
// enough at that depth.
inline constexpr int kSplineStackDepth = 20;

// Distance of x from the line through a and b; 0 when a and b coincide.
double PointChordDistance(const Point& a, const Point& b, const Point& x);

// The new unfinished profile of lines, or null when the profile is not
// unfinished (flags not 0) or has fewer than three elements. The source
// profile is hidden and leaves the selection.
Element* MakeSpline(DrawSink* dc, DesignDatabase& design, Element* profile, double tolerance);

}  // namespace korv
