// Line recipes. A LINE keeps its geometry in normal form (see LineData):
// direction (cos, sin) from start to end, signed distance d with
// y·cos − x·sin = d, and the parameters t1, t2 of its end points. The side of
// a point P is (P.y·cos − P.x·sin) − d: positive on the left.
//
// Geometry layer: fills the LineData of a record the caller owns. Element
// layer (Create...): appends a LINE to the design, fills it through the
// geometry layer and, when the construction is impossible, releases it again
// and returns null. Angles are degrees.
#pragma once

#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct DesignDatabase;

// Signed side of a point relative to a line.
double LineSide(const Point& p, const LineData& line);
// The point at parameter t across distance d of a line's frame.
Point LinePoint(const LineData& line, double t, double d);

std::int16_t NormaliseLine(LineData& line);
std::int16_t SetLineFromPoints(LineData& line, const Point& start, const Point& end);
std::int16_t SetLinePointAngle(LineData& line, const Point& point, double angleDegrees);
void SetParallelLine(const Point* side, const LineData& reference, LineData& result, double distance);
std::int16_t SetLineCircleAngle(LineData& line, Point& point, const CircleData& circle,
                                double angleDegrees, double tol);
std::int16_t SetLineTangentTwoCircles(const CircleData& c1, const CircleData& c2, const Point& pick1,
                                      const Point& pick2, LineData& result);
// One of the four common tangents; false (result untouched) when that
// tangent has no real solution (an inner tangent of overlapping circles).
bool TangentLineForSides(const CircleData& c1, const CircleData& c2, double side1, double side2,
                         const LineData& centreLine, LineData& result);
std::int16_t SetLinePointTangent(const Point& point, const CircleData& circle, const Point& pick,
                                 LineData& result);

Element* CreateLineTwoPoints(DesignDatabase& design, const Point& start, const Point& end,
                             std::uint8_t segment);
Element* CreateParallelLine(DesignDatabase& design, const Element* reference, const Point* side,
                            double distance);
Element* CreateLinePointAngle(DesignDatabase& design, const Point& point, double angleDegrees);
// Tests the touch point against an arc with the program's pick tolerance.
Element* CreateLineCircleAngle(DesignDatabase& design, const Element* circle, Point& point,
                               double angleDegrees);
Element* CreateLineCircleCircle(DesignDatabase& design, const Element* circle1,
                                const Element* circle2, const Point& pick1, const Point& pick2,
                                std::uint8_t segment);
Element* CreateLinePointCircle(DesignDatabase& design, const Point& point, const Element* circle,
                               const Point& pick, std::uint8_t segment);

// A point given where a circle is expected: radius 0, full, centred on it.
CircleData PointCircle(const Point& point);

}  // namespace korv
