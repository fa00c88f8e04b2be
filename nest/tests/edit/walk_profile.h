#pragma once
// A closed profile given as a walk of lines and arcs, as the tests of the
// nest's geometry build their outlines.
#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/profile/profile.h"
#include "nest/kerf/kerf.h"

namespace korv::testing {

// One step of an outline walk: a line to `to`, or an arc about `centre`
// to `to` (anticlockwise for direction 1).
struct Walk {
  Point to;
  bool arc = false;
  Point centre{};
  int direction = 1;
};

// A closed profile from `start` along the walk (the last step returns to
// the start).
inline Element* WalkProfile(DesignDatabase& design, const Point& start, const std::vector<Walk>& walk) {
  Element* profile = CreateProfile(design);
  Point at = start;
  for (const Walk& w : walk) {
    Element* base = nullptr;
    if (w.arc) {
      base = CreateCircle(design, w.centre, std::hypot(at.x - w.centre.x, at.y - w.centre.y));
      base->circle.arc = 1;
    } else {
      base = CreateLineTwoPoints(design, at, w.to, 1);
    }
    Element* e = AddProfileElement(design, profile, base, at, w.to, kProfileElemKind, 0);
    e->pfElem.direction = static_cast<std::int8_t>(w.arc ? w.direction : 1);
    at = w.to;
  }
  ProfileData& p = profile->profile;
  p.startPoint = p.last->pfElem.destination;
  p.flags = kProfileComplete;
  OrientProfileElements(profile, 1);
  RecomputeProfileMeasures(profile);
  return profile;
}

}  // namespace korv::testing
