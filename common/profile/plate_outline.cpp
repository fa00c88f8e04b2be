#include "common/profile/plate_outline.h"

#include <algorithm>
#include <cmath>

#include "common/model/tolerances.h"
#include "common/profile/profile.h"

namespace korv {

namespace {

constexpr double kFullTurn = 2 * M_PI;

bool Meet(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) <= kCoincidenceTolerance && std::fabs(a.y - b.y) <= kCoincidenceTolerance;
}

bool WholeCircle(const OutlineEdge& e) { return e.arc && Meet(e.from, e.to); }

double AngleAbout(const Point& centre, const Point& p) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// The angle an arc turns through from its start, in its own sense, to reach
// `angle`, in [0, 2π).
double TurnTo(const OutlineEdge& e, double angle) {
  double turn = (angle - AngleAbout(e.centre, e.from)) * e.direction;
  turn = std::fmod(turn, kFullTurn);
  if (turn < 0) turn += kFullTurn;
  return turn;
}

double Sweep(const OutlineEdge& e) {
  if (WholeCircle(e)) return kFullTurn;
  const double sweep = TurnTo(e, AngleAbout(e.centre, e.to));
  return sweep > 0 ? sweep : kFullTurn;
}

bool ArcReaches(const OutlineEdge& e, double angle) { return TurnTo(e, angle) <= Sweep(e); }

double DistanceToSegment(const Point& a, const Point& b, const Point& p) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double squared = dx * dx + dy * dy;
  double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToEdge(const OutlineEdge& e, const Point& p) {
  if (!e.arc) return DistanceToSegment(e.from, e.to, p);
  if (WholeCircle(e) || ArcReaches(e, AngleAbout(e.centre, p))) {
    return std::fabs(std::hypot(p.x - e.centre.x, p.y - e.centre.y) - e.radius);
  }
  return std::min(std::hypot(p.x - e.from.x, p.y - e.from.y), std::hypot(p.x - e.to.x, p.y - e.to.y));
}

// The angle the straight line from a to b turns through, seen from p.
double AngleSeen(const Point& a, const Point& b, const Point& p) {
  const double ax = a.x - p.x, ay = a.y - p.y;
  const double bx = b.x - p.x, by = b.y - p.y;
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// Seen from a point inside its circle, a point running along an arc turns
// steadily in the arc's own sense, so the arc turns through the angle from
// its start to its end taken that way round; seen from outside the circle
// it turns as its chord does, which lies wholly inside the circle.
double AngleSeenOf(const OutlineEdge& e, const Point& p) {
  if (!e.arc) return AngleSeen(e.from, e.to, p);
  const bool inCircle = std::hypot(p.x - e.centre.x, p.y - e.centre.y) < e.radius;
  if (WholeCircle(e)) return inCircle ? e.direction * kFullTurn : 0.0;
  if (!inCircle) return AngleSeen(e.from, e.to, p);
  double turn = (AngleAbout(p, e.to) - AngleAbout(p, e.from)) * e.direction;
  turn = std::fmod(turn, kFullTurn);
  if (turn < 0) turn += kFullTurn;
  return e.direction * turn;
}

void Extend(Point& lowerLeft, Point& upperRight, const Point& p) {
  lowerLeft = {std::min(lowerLeft.x, p.x), std::min(lowerLeft.y, p.y)};
  upperRight = {std::max(upperRight.x, p.x), std::max(upperRight.y, p.y)};
}

}  // namespace

OutlineContour ContourOfProfile(const Element* profile) {
  OutlineContour contour;
  if (profile == nullptr) return contour;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    const Element* base = pe->pfElem.base;
    if (base == nullptr || (base->kind != kLineKind && base->kind != kCircleKind)) continue;
    OutlineEdge edge;
    edge.from = ElementStartPoint(profile, pe);
    edge.to = pe->pfElem.destination;
    if (base->kind == kCircleKind) {
      edge.arc = true;
      edge.centre = base->circle.centre;
      edge.radius = base->circle.radius;
      edge.direction = pe->pfElem.direction < 0 ? -1 : 1;
    } else if (Meet(edge.from, edge.to)) {
      continue;
    }
    contour.push_back(edge);
  }
  if (!contour.empty() && !Meet(contour.back().to, contour.front().from)) {
    contour.push_back({contour.back().to, contour.front().from});
  }
  return contour;
}

double DistanceToContour(const OutlineContour& contour, const Point& p) {
  double nearest = HUGE_VAL;
  for (const OutlineEdge& e : contour) nearest = std::min(nearest, DistanceToEdge(e, p));
  return nearest;
}

int WindingAround(const OutlineContour& contour, const Point& p) {
  double turned = 0;
  for (const OutlineEdge& e : contour) turned += AngleSeenOf(e, p);
  return static_cast<int>(std::lround(turned / kFullTurn));
}

void PlateOutline::SetOuter(OutlineContour outer) {
  outer_ = std::move(outer);
  if (outer_.empty()) return;
  lowerLeft_ = upperRight_ = outer_.front().from;
  for (const OutlineEdge& e : outer_) {
    Extend(lowerLeft_, upperRight_, e.from);
    Extend(lowerLeft_, upperRight_, e.to);
    if (!e.arc) continue;
    // An arc reaches beyond its ends where it passes a quarter.
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double angle = quarter * M_PI / 2;
      if (WholeCircle(e) || ArcReaches(e, angle)) {
        Extend(lowerLeft_, upperRight_, {e.centre.x + e.radius * std::cos(angle), e.centre.y + e.radius * std::sin(angle)});
      }
    }
  }
}

bool PlateOutline::Holds(const Point& p, double tolerance) const {
  if (DistanceToContour(outer_, p) > tolerance && WindingAround(outer_, p) == 0) return false;
  for (const OutlineContour& opening : openings_) {
    if (DistanceToContour(opening, p) > tolerance && WindingAround(opening, p) != 0) return false;
  }
  return true;
}

}  // namespace korv
