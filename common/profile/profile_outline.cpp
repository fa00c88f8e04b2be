#include "common/profile/profile_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/profile/profile.h"

namespace korv {

std::vector<Point> ProfileOutline(const Element* profile) {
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

bool InsideOutline(const std::vector<Point>& polygon, const Point& p) {
  bool inside = false;
  if (polygon.empty()) return inside;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::vector<const Element*> ClosedProfilesWithin(const DesignDatabase& design, const Element* outer) {
  std::vector<const Element*> within;
  if (!IsClosedProfile(outer) || outer->profile.first == nullptr) return within;
  const std::vector<Point> outline = ProfileOutline(outer);
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e == outer || !IsClosedProfile(e) || e->profile.first == nullptr) continue;
    const std::vector<Point> inner = ProfileOutline(e);
    if (std::all_of(inner.begin(), inner.end(), [&](const Point& p) { return InsideOutline(outline, p); })) {
      within.push_back(e);
    }
  }
  return within;
}

}  // namespace korv
