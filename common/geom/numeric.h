// Small functions on numbers, points and angles shared by every geometric
// operation: the value of pi, normalised angles in [0, 2pi) with angles
// within 0.0005 of 2pi taken as 0, sweeps counter-clockwise for direction +1
// and clockwise for -1.
#pragma once

#include <string>

#include "common/model/element.h"
#include "common/model/tolerances.h"

namespace korv {

struct DesignDatabase;

// A new POINT appended to the element list (not drawn, not selected).
Element* CreatePoint(DesignDatabase& design, const Point& point);

void RotateVector(const Point& v, Point& out, double angle);
void RotatePointAbout(const Point& p, Point& out, const Point& centre, double angle);
double PointDistance(const Point& a, const Point& b);
void MidPoint(Point& out, const Point& a, const Point& b);
double DirectionAngle(const Point& from, const Point& to);
double Atan2Positive(double dx, double dy);
double NormaliseAngle(double angle);
double NormaliseAngle180(double degrees);
// Sweep from a1 to a2: counter-clockwise (direction > 0), clockwise (< 0) or
// the shorter of the two (0; clockwise on a tie).
double SweepAngle(double a1, double a2, int direction);
int SignOf(double x);
// +1 when p3 lies left of p1→p2, -1 right, 0 on the line or degenerate.
int TurnDirection(const Point& p1, const Point& p2, const Point& p3);
double QuadrantAtan(double x, double y);
// The middle of a→b moved by offset to its left. Coincident points (within
// 0.0005) have no direction: the plain midpoint is returned.
void PerpendicularMidPoint(Point& out, const Point& a, const Point& b, double offset);
double SectorArea(double radius, double a1, double a2);
int IsMajorArc(double radius, double a1, double a2);
double ChordTriangleArea(double radius, double a1, double a2);
double TriangleArea(const Point& p1, const Point& p2, const Point& p3);
// Distance of p from the line through a and b; -1 when a and b coincide.
double PointLineDistance(const Point& p, const Point& a, const Point& b);

// Square root of a quantity that rounding may have pushed just below zero:
// values down to -tolerance·scale give 0. Returns false (no real root) for
// anything more negative or not finite, so no NaN is ever produced.
bool SafeSqrt(double value, double scale, double& root);

}  // namespace korv
