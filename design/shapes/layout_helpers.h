// Small geometric helpers the developments share: angle normalising, the
// triangle angle from three sides, chord tests against the Accuracy
// setting and turning a point about a centre.
#pragma once

#include "common/model/point.h"

namespace korv {

// Degrees to radians with the constant the developments use.

// Brings the angle into [low, high). Any finite angle comes back at once;
// a non-finite one becomes `low`.
void NormaliseAngle(double& angle, double low, double high);
double NormalisedAngle(double angle, double low = 0.0, double high = 360.0);

// The angle opposite side a of the triangle with sides a, b and c
// (radians). A triangle that cannot close is laid flat (0 or pi).
double AngleFromSides(double a, double b, double c);
double Hypot2(double a, double b);
// acos and sqrt with their arguments kept in their domain.
double ClampedAcos(double x);
double ClampedSqrt(double x);

// True when the arc of radius r over the chord p1-p2 strays from it by no
// more than the accuracy.
bool ChordWithinAccuracy(double r, const Point& p1, const Point& p2, double accuracy);
bool ChordsWithinAccuracy(double r, const Point& p1, const Point& p2, const Point& p3, double accuracy);

// Radius of the circle through three points, 0 when they lie on one line.
double CircleRadiusThroughPoints(const Point& p1, const Point& p2, const Point& p3);
bool CircleThroughPointsCentre(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius);

// The direction of (dx, dy) turned counter-clockwise by alpha (radians)
// about the centre, at distance r from it.
Point TurnPointAboutCentre(double dx, double dy, const Point& centre, double r, double alpha);

// Distance of p from the segment a-b.
double DistanceToSegment(const Point& p, const Point& a, const Point& b);

}  // namespace korv
