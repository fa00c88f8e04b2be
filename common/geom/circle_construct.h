// Circle and arc recipes and the solvers behind them.
//
// Solvers fill the CircleData of a record the caller owns (its radius set by
// the caller where the recipe has one) and return 0 (no solution), 1 (touch
// points on the given elements, within spans) or 2 (a solution whose touch
// points miss a span); the two-circle solver passes on the crossing codes of
// the circle intersection (1, 2, -1, -2). The element layer (Create...)
// appends a CIRCLE, lets a solver fill it and releases it again when there is
// no solution. A point given where a circle is expected is a point circle
// (radius 0). Nothing with a non-finite coordinate is ever left in the design.
#pragma once

#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct DesignDatabase;

// Solver layer.
std::int16_t CircleCentreTangentLine(const LineData& line, const Point& centre, CircleData& out);
std::int16_t CircleCentreTangentCircle(const CircleData& circle, const Point& centre,
                                       const Point& pick, CircleData& out);
std::int16_t SetConcentricCircle(const Point* side, const CircleData& circle, CircleData& out,
                                 double distance);
std::int16_t CircleThroughThreePoints(const Point& p1, const Point& p2, const Point& p3,
                                      CircleData& out);
// The perpendicular bisector of a segment; false for an endless line.
bool PerpendicularBisector(const LineData& line, LineData& out);
std::int16_t CircleTangentTwoLines(const LineData& l0, const LineData& l1, const Point& pick0,
                                   const Point& pick1, CircleData& out, double tol);
std::int16_t CircleTangentLineCircle(const LineData& line, const CircleData& circle,
                                     const Point& pickOnLine, const Point& pickOnCircle,
                                     CircleData& out, double tol);
// 1 when the radius is so large that a tangent circle could enclose both
// circles: the recipe then needs a side point.
int CirclesCanMeet(const CircleData& c1, const CircleData& c2, double radius);
std::int16_t ComputeTanTanRadiusCircle(const CircleData& c1, const CircleData& c2, const Point& pick1,
                                       const Point& pick2, const Point* side, CircleData& out);
std::int16_t CircleThroughTwoPoints(const Point& p1, const Point& p2, const Point& side,
                                    CircleData& out);
std::int16_t CircleTangentThreeLines(const LineData& l1, const LineData& l2, const LineData& l3,
                                     const Point& p1, const Point& p2, const Point& p3,
                                     CircleData& out, double tol);
std::int16_t CircleFromPoints(CircleData& circle);
std::int16_t MakeArcFromEnds(const Point& start, const Point& end, const Point& centre,
                             CircleData& out, double direction);

// Element layer.
Element* CreateCircle(DesignDatabase& design, const Point& centre, double radius);
Element* CreateArcThreePoints(DesignDatabase& design, const Point& centre, const Point& start,
                              const Point& end, double radius);
Element* CreateCircleCentreTangent(DesignDatabase& design, const Element* tangent,
                                   const Point& centre, const Point& pick, std::uint8_t arc);
// status (may be null) is written on the two-circle path only: 1 means a
// side point is needed and no element was made.
Element* CreateCircleTanTanRadius(DesignDatabase& design, const Element* first,
                                  const Element* second, const Point& pick1, const Point& pick2,
                                  double radius, std::int32_t* status, std::uint8_t arc);
Element* CreateCircleTangentTwoCircles(DesignDatabase& design, const Element* circle1,
                                       const Element* circle2, const Point& pick1,
                                       const Point& pick2, const Point& side, double radius,
                                       std::uint8_t arc);
Element* CreateCirclePointCircleRadius(DesignDatabase& design, const Point& point,
                                       const Element* circle, const Point& pick, const Point& side,
                                       double radius, std::uint8_t arc);
Element* CreateCircleLineLineLine(DesignDatabase& design, const Element* l1, const Element* l2,
                                  const Element* l3, const Point& p1, const Point& p2,
                                  const Point& p3, std::uint8_t arc);
Element* CreateCirclePointPointPoint(DesignDatabase& design, const Point& p1, const Point& p2,
                                     const Point& p3, std::uint8_t arc);
Element* CreateCirclePointPointRadius(DesignDatabase& design, const Point& p1, const Point& p2,
                                      const Point& side, double radius, std::uint8_t arc);
Element* CreateCirclePointTanRadius(DesignDatabase& design, const Point& point,
                                    const Element* tangent, const Point& pick, double radius,
                                    std::int32_t* status, std::uint8_t arc);
Element* CreateConcentricCircle(DesignDatabase& design, const Element* circle, const Point* side,
                                double distance);
// Changes a circle's radius in place, its end points moved along their rays.
// A circle of radius 0 has no rays: its ends go to angle 0 of the new circle.
void SetCircleRadius(Element* circle, double radius);

}  // namespace korv
