// A closed profile's element middles and the area of its polygon (the
// polygon and the side of it a point lies on are the programs' own,
// common/profile/profile_outline.h): where a lead-in starts against its part.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/profile/profile_outline.h"

namespace korv::testing {

// The middle of each element of the profile, in order: where a lead may
// join it away from its corners.
inline std::vector<Point> ElementMiddles(const Element* profile) {
  std::vector<Point> points;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    const Point a = ElementStartPoint(profile, pe);
    const Point b = pe->pfElem.destination;
    const Element* base = pe->pfElem.base;
    if (base->kind == kLineKind) {
      points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    } else if (base->kind == kCircleKind) {
      const CircleData& c = base->circle;
      double from = std::atan2(a.y - c.centre.y, a.x - c.centre.x);
      double to = std::atan2(b.y - c.centre.y, b.x - c.centre.x);
      double sweep = (to - from) * pe->pfElem.direction;
      while (sweep <= 1e-9) sweep += 2 * M_PI;
      const double middle = from + pe->pfElem.direction * sweep / 2;
      points.push_back({c.centre.x + c.radius * std::cos(middle), c.centre.y + c.radius * std::sin(middle)});
    }
  }
  return points;
}

// The area the polygon encloses, signed as the profile runs (positive
// counter-clockwise).
inline double OutlineArea(const std::vector<Point>& polygon) {
  double twice = 0;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    twice += (polygon[j].x - polygon[i].x) * (polygon[j].y + polygon[i].y);
  }
  return twice / 2;
}

}  // namespace korv::testing
