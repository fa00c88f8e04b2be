// Point-against-element tests with their tolerances and position codes.
//
// Position codes: 0 off the element, 1 at its start, 2 at its end, 3 on it
// between the ends (also anywhere on an endless line or a full circle), 5 at
// the centre of a circle.
#pragma once

#include "common/model/element.h"
#include "common/model/tolerances.h"

namespace korv {

inline constexpr int kPosOff = 0;
inline constexpr int kPosStart = 1;
inline constexpr int kPosEnd = 2;
inline constexpr int kPosBetween = 3;
inline constexpr int kPosCentre = 5;

// 1 when |a.x − b.x| ≤ tol and |a.y − b.y| ≤ tol (inclusive).
int PointsCoincide(const Point& a, const Point& b, double tol);
int PointOnLineTest(const Point& p, const LineData& line, double tol);
int PointOnCircleTest(const Point& p, const CircleData& circle, double tol, bool centreCounts);
// Position along an arc of a point already on the circle's radius.
int ArcPositionTest(const Point& p, const CircleData& circle, double tol);
int LineSpanTest(const Point& p, const LineData& line, const Point& a, const Point& b, double tol);
int ArcSpanTest(const Point& p, const CircleData& circle, const Point& a, const Point& b,
                int direction, double tol);
// Span test of a profile element: from the previous element's destination
// (for the first element, the last one's when the profile is closed, else
// the profile's start point) to its own destination.
int ElementSpanTest(const Point& p, const Element* element, const Element* profile, double tol);
// The point halfway along the counter-clockwise arc from p1 to p2.
void ArcMidPoint(const CircleData& circle, const Point& p1, const Point& p2, Point& out);
int CircleInsideCircle(const CircleData& c1, const CircleData& c2);
// 1 when two profile elements leave p in the same direction (not both lines).
int IsTangentJoint(const Element* e1, const Element* e2, const Point& p);
// Moves the point onto the element; tol < 0 means no distance limit.
int ProjectPointOnElement(const Element* element, Point& point, double tol);
int SnapToLineEnd(const Element* element, Point& point, double tol, bool nearestEnd);
int SnapToArcEnd(const Element* element, Point& point, double tol, bool nearestEnd);

}  // namespace korv
