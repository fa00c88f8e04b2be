/*
 * Finds centres by widening or narrowing both given circles by the wanted radius and crossing the
 * resulting rings, since a touching circle's centre lies on both. Each crossing is scored by its
 * touch points' distances to the guesses, and the lowest score wins. The element layer runs this
 * on a local record, so the design is reached only once a finite solution exists.
 */
#include "common/geom/circle_touching.h"

#include <cmath>

#include "common/geom/circle_construct.h"
#include "common/geom/intersect.h"
#include "common/geom/numeric.h"
#include "common/model/design_database.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

// Where a circle about `centre` with radius r touches c: on the line of the
// centres, on the near side when touching from outside or when the new
// circle is the smaller, else on the far side (the new circle encloses c).
Point TouchingPoint(const CircleData& c, const Point& centre, double r, bool outside) {
  double dist = PointDistance(c.centre, centre);
  Point unit{0.0, 0.0};
  // With no usable direction the unit stays zero and the result is c's own centre.
  if (dist > 0.0 && std::isfinite(dist)) unit = {(centre.x - c.centre.x) / dist, (centre.y - c.centre.y) / dist};
  // For c of radius 5 at (0,0) and a new centre (3,0), r = 2 touches at (5,0), r = 8 at (-5,0).
  double k = outside || r < c.radius ? 1.0 : -1.0;
  return {c.centre.x + k * c.radius * unit.x, c.centre.y + k * c.radius * unit.y};
}

}  // namespace

std::int16_t CircleTouchingTwoCircles(const CircleData& c1, const CircleData& c2, const Point& guess1,
                                      const Point& guess2, const Point* side, CircleData& out) {
  const double r = out.radius;
  bool found = false;
  double bestScore = 0.0;
  for (const bool outside1 : {true, false}) {
    for (const bool outside2 : {true, false}) {
      CircleData ring1 = c1;
      // With c1.radius 5, r = 2 gives rings 7 and 3; r = 8 gives 13 and 3.
      ring1.radius = outside1 ? c1.radius + r : std::fabs(c1.radius - r);
      CircleData ring2 = c2;
      ring2.radius = outside2 ? c2.radius + r : std::fabs(c2.radius - r);
      Point x1{};
      Point x2{};
      const int n = IntersectCircleCircleBoth(ring1, ring2, x1, x2);
      for (int i = 0; i < n; ++i) {
        const Point& centre = i == 0 ? x1 : x2;
        const Point touch1 = TouchingPoint(c1, centre, r, outside1);
        const Point touch2 = TouchingPoint(c2, centre, r, outside2);
        double score = PointDistance(touch1, guess1) + PointDistance(touch2, guess2);
        if (side != nullptr) score += PointDistance(centre, *side);
        // A NaN score would pass the comparison, hence the finite test; ties keep the earlier
        // candidate, outside contacts first.
        if (!std::isfinite(score) || (found && score >= bestScore)) continue;
        found = true;
        bestScore = score;
        out.centre = centre;
        out.start = touch1;
        out.end = touch2;
      }
    }
  }
  return found ? 1 : 0;
}

Element* CreateCircleTouchingTwoCircles(DesignDatabase& design, const CircleData& c1, const CircleData& c2,
                                        const Point& guess1, const Point& guess2, const Point* side, double radius,
                                        std::int32_t* status, std::uint8_t arc) {
  if (side == nullptr) {
    const int meet = CirclesCanMeet(c1, c2, radius);
    if (status != nullptr) *status = meet;
    if (meet != 0) return nullptr;
  }
  CircleData solved{};
  solved.radius = radius;
  if (CircleTouchingTwoCircles(c1, c2, guess1, guess2, side, solved) == 0) return nullptr;
  // A finite score does not prove a finite centre, because TouchingPoint falls back to c's centre.
  if (!std::isfinite(solved.centre.x) || !std::isfinite(solved.centre.y)) return nullptr;
  if (arc == 0) return CreateCircle(design, solved.centre, radius);
  return CreateArcThreePoints(design, solved.centre, solved.start, solved.end, radius);
}

}  // namespace korv
