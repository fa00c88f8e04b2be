#include "common/profile/profile_area.h"

#include <cmath>

#include "common/geom/numeric.h"
#include "common/model/empty_box.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"

namespace korv {

namespace {

const Element* SoleCircleElement(const Element* profile) {
  const ProfileData& p = profile->profile;
  if (p.count != 1 || p.first == nullptr) return nullptr;
  const Element* base = p.first->pfElem.base;
  return base != nullptr && base->kind == kCircleKind ? p.first : nullptr;
}

// Where the walk starts: an open profile at its start point, a closed one
// where its chain closes.
Point WalkStart(const Element* profile) {
  const ProfileData& p = profile->profile;
  if ((p.flags & kProfileOpen) != 0 || p.last == nullptr) return p.startPoint;
  return p.last->pfElem.destination;
}

double SignedTriangle(const Point& p0, const Point& a, const Point& b) {
  return TriangleArea(p0, a, b) * TurnDirection(p0, a, b);
}

}  // namespace

double GetProfileArea(const Element* profile) {
  if (profile == nullptr) return 0.0;
  if (const Element* sole = SoleCircleElement(profile)) {
    double r = sole->pfElem.base->circle.radius;
    return sole->pfElem.direction * r * r * PI;
  }
  const Point p0 = WalkStart(profile);
  Point a = p0;
  double sum = 0.0;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    const Point& b = e->pfElem.destination;
    const Element* base = e->pfElem.base;
    if (base == nullptr || (base->kind != kLineKind && base->kind != kCircleKind)) continue;
    bool counts = e->kind != kFilletElem3Kind && e->kind != kChamferElem2Kind && e->pfElem.fileWord == 0;
    if (counts && base->kind == kLineKind) {
      sum += SignedTriangle(p0, a, b);
    } else if (counts) {
      const CircleData& c = base->circle;
      int s = e->pfElem.direction;
      double theta = NormaliseAngle(
          SweepAngle(DirectionAngle(c.centre, a), DirectionAngle(c.centre, b), s));
      sum += s * 0.5 * c.radius * c.radius * theta;
      sum += SignedTriangle(p0, a, b);
      double chord = ChordTriangleArea(c.radius, DirectionAngle(c.centre, a), DirectionAngle(c.centre, b));
      sum += theta > PI ? s * chord : -s * chord;
    }
    a = b;
  }
  return sum;
}

double GetProfilePerimeter(const Element* profile, int mode) {
  if (profile == nullptr) return 0.0;
  if (const Element* sole = SoleCircleElement(profile)) {
    double length = TWO_PI * sole->pfElem.base->circle.radius;
    bool preCut = sole->pfElem.preCut != 0;
    if (mode == 1) return preCut ? length : 0.0;
    if (mode == 2) return preCut ? 0.0 : length;
    return length;
  }
  Point a = WalkStart(profile);
  double total = 0.0;
  double preCut = 0.0;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    const Point& b = e->pfElem.destination;
    const Element* base = e->pfElem.base;
    if (base == nullptr || (base->kind != kLineKind && base->kind != kCircleKind)) continue;
    double length = 0.0;
    if (base->kind == kLineKind) {
      length = PointDistance(a, b);
    } else {
      const CircleData& c = base->circle;
      double aa = Atan2Positive(a.x - c.centre.x, a.y - c.centre.y);
      double ab = Atan2Positive(b.x - c.centre.x, b.y - c.centre.y);
      double sweep = std::fabs(aa - ab) < kCoincidenceTolerance ? TWO_PI
                                                                 : SweepAngle(aa, ab, e->pfElem.direction);
      length = std::fabs(sweep * c.radius);
    }
    total += length;
    if (e->pfElem.preCut != 0) preCut += length;
    a = b;
  }
  if (mode == 1) return preCut;
  if (mode == 2) return total - preCut;
  return total;
}

int GetAreaRatio(const Element* element) {
  if (element == nullptr) return 0;
  Point ll{};
  Point ur{};
  double area = 0.0;
  switch (element->kind) {
    case kProfileKind:
      ll = element->profile.lowerLeft;
      ur = element->profile.upperRight;
      area = element->profile.area;
      break;
    case kComponentKind:
      ll = element->cmp.lowerLeft;
      ur = element->cmp.upperRight;
      area = element->cmp.area;
      break;
    case kGroupKind: {
      // The group's box is the union of its placed members' boxes.
      ll = kEmptyBoxLowerLeft;
      ur = kEmptyBoxUpperRight;
      for (const Element* m = element->group.first; m != nullptr; m = m->next) {
        if (m->kind != kNestElemKind) continue;
        const NestElemData& n = m->nestElem;
        WidenBox(ll, ur, n.position + n.lowerLeftOffset, n.position + n.upperRightOffset);
        if (n.definition != nullptr && n.definition->kind == kComponentKind) {
          area += std::fabs(n.definition->cmp.area);
        }
      }
      if (ll.x > ur.x) return 0;
      break;
    }
    default:
      return 0;
  }
  double box = (ur.x - ll.x) * (ur.y - ll.y);
  if (std::fabs(box) < kCoincidenceTolerance) return 0;
  return static_cast<int>(std::fabs(area * 100.0 / box));
}

}  // namespace korv
