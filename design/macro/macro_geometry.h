#pragma once
// Small geometric terms of the macro constructions: a line's unit
// direction u(L) and direction angle θ(L), points transformed by a macro
// origin, left normals, and the test that a constructed element holds only
// finite numbers.
#include "common/model/element.h"
#include "design/macro/macro_tables.h"

namespace korv {

// (cos, sin) of the line, from its start to its end.
Point LineUnit(const Element& line);
// The line's direction angle in degrees, 0 to 360.
double LineAngleDegrees(const Element& line);
// (x, y) in the origin's frame, in drawing coordinates.
Point TransformByOrigin(const MacroOrigin& origin, const Point& p);
// The unit left normal of the way from a to b; (0, 0) when they coincide.
Point LeftNormal(const Point& a, const Point& b);
// The unit vector from a to b; (0, 0) when they coincide.
Point UnitFromTo(const Point& a, const Point& b);
Point Offset(const Point& p, const Point& v, double k);
// p turned about centre by angle radians (counterclockwise when positive).
Point TurnAbout(const Point& p, const Point& centre, double angle);
// Swaps a line's start and end and recomputes its normal form.
void ReverseLine(Element* line);
// True when every value of a point, line or circle is finite and its
// points and radius lie within the range a design accepts from outside.
bool ElementInRange(const Element& element);
int SignOfValue(double value);

}  // namespace korv
