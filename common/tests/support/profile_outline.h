// A closed profile as the polygon it cuts (arcs in short chords) and the
// side of it a point lies on: where a lead-in starts against its part.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "common/model/design_database.h"
#include "common/profile/profile.h"

namespace korv::testing {

// The corners of the profile in cutting order, an arc walked in chords of
// at most five degrees in its own direction.
inline std::vector<Point> ProfileOutline(const Element* profile) {
  std::vector<Point> points;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    const Element* base = pe->pfElem.base;
    const Point from = ElementStartPoint(profile, pe);
    const Point to = pe->pfElem.destination;
    points.push_back(from);
    if (base == nullptr || base->kind != kCircleKind) continue;
    const CircleData& c = base->circle;
    const double a = std::atan2(from.y - c.centre.y, from.x - c.centre.x);
    const double b = std::atan2(to.y - c.centre.y, to.x - c.centre.x);
    const int direction = pe->pfElem.direction < 0 ? -1 : 1;
    double sweep = (b - a) * direction;
    while (sweep <= 1e-9) sweep += 2 * M_PI;
    const int steps = static_cast<int>(std::ceil(sweep / (M_PI / 36)));
    for (int i = 1; i < steps; ++i) {
      const double at = a + direction * sweep * i / steps;
      points.push_back({c.centre.x + c.radius * std::cos(at), c.centre.y + c.radius * std::sin(at)});
    }
  }
  return points;
}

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

// Whether the point lies inside the polygon (crossings of a ray to the
// right, so a polygon that runs round twice counts its inside twice).
inline bool InsideOutline(const std::vector<Point>& polygon, const Point& p) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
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
