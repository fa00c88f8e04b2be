/*
 * Looks for a crossing between any two elements of a profile and stops at the first one found.
 * ProfileSelfIntersects pairs each element with those after it and leaves out the ones Testable
 * rejects. For a pair, Crossings meets the whole lines or circles, and Cross then checks that such
 * a point lies on both elements. Crossings reads the base elements without a null check, so
 * Testable must come first.
 */
#include "nest/edit/profile_crossing.h"

#include <cmath>

#include "common/geom/intersect.h"
#include "common/geom/predicates.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"

namespace korv {

namespace {

// The element takes part: a line with a usable direction, or an arc of
// some size whose ends along the profile differ.
bool Testable(const Element* element, const Element* profile) {
  const Element* base = element->pfElem.base;
  if (base == nullptr) return false;
  if (base->kind == kLineKind) {
    // For a unit direction the two sizes add up to at least 1, so 0.5 cleanly separates it from a
    // direction left at zero.
    return std::fabs(base->line.cos) + std::fabs(base->line.sin) > 0.5;
  }
  if (base->kind == kCircleKind) {
    return base->circle.radius >= kCoincidenceTolerance &&
           PointsCoincide(ElementStartPoint(profile, element), element->pfElem.destination, kCoincidenceTolerance) == 0;
  }
  return false;
}

// The crossings of the two elements' whole lines and circles.
int Crossings(const Element* a, const Element* b, Point points[2]) {
  const Element* p = a->pfElem.base;
  const Element* q = b->pfElem.base;
  if (p->kind == kLineKind && q->kind == kLineKind) {
    // Two lines fill points[0] at most; the cases with a circle can fill both.
    return IntersectLineLine(p->line, q->line, points[0]) != kCrossNone ? 1 : 0;
  }
  if (p->kind == kLineKind) return IntersectLineCircleBoth(p->line, q->circle, points[0], points[1]);
  if (q->kind == kLineKind) return IntersectLineCircleBoth(q->line, p->circle, points[0], points[1]);
  return IntersectCircleCircleBoth(p->circle, q->circle, points[0], points[1]);
}

// The point lies on the element and more than the tolerance from its ends.
bool StrictlyInside(const Point& p, const Element* element, const Element* profile) {
  if (ElementSpanTest(p, element, profile, kCoincidenceTolerance) == kPosOff) return false;
  return PointsCoincide(p, ElementStartPoint(profile, element), kCoincidenceTolerance) == 0 &&
         PointsCoincide(p, element->pfElem.destination, kCoincidenceTolerance) == 0;
}

// The two elements are not treated alike: the point must be clear of the earlier one's ends but
// may be an end of the later one. A later element that stops on the middle of an earlier one
// therefore counts.
bool Cross(const Element* profile, const Element* earlier, const Element* later) {
  Point points[2]{};
  const int n = Crossings(earlier, later, points);
  for (int i = 0; i < n && i < 2; ++i) {
    if (!StrictlyInside(points[i], earlier, profile)) continue;
    if (ElementSpanTest(points[i], later, profile, kCoincidenceTolerance) != kPosOff) return true;
  }
  return false;
}

}  // namespace

int ProfileSelfIntersects(const Element* profile) {
  if (profile == nullptr || profile->kind != kProfileKind) return 0;
  const ProfileData& pd = profile->profile;
  // A single element has nothing to cross, and an empty profile has no elements to test.
  if (pd.first == nullptr || pd.first == pd.last) return 0;
  for (const Element* a = pd.first; a != nullptr; a = a->next) {
    if (Testable(a, profile)) {
      // Starting after `a` tests each pair once. It also keeps `a` the earlier element, as Cross
      // expects.
      for (const Element* b = a->next; b != nullptr; b = b->next) {
        if (Testable(b, profile) && Cross(profile, a, b)) return 1;
        if (b == pd.last) break;
      }
    }
    if (a == pd.last) break;
  }
  return 0;
}

}  // namespace korv
