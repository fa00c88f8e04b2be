#pragma once
// Bulged polyline segments: a segment from S to E with bulge b (the tangent
// of a quarter of its sweep, positive counter-clockwise) is an arc unless
// its chord or its sweep is too small to tell it from a line.
#include "common/model/design_database.h"

namespace korv {

// The arc of the segment, running counter-clockwise from arc.start to
// arc.end; false when the segment stays a line.
bool BulgeToArc(const Point& s, const Point& e, double bulge, CircleData& arc);

// Appends the segment as an arc or, when it stays straight, as a line
// (none when its ends coincide). Returns the element made, or null.
Element* AddBulgedSegment(DesignDatabase& design, const Point& s, const Point& e, double bulge);

}  // namespace korv
