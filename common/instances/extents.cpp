/*
 * Computes axis-parallel boxes for arcs, components, hole sets, holes and groups, and stores them
 * in the records they belong to. The work runs from the inside out: a component has its sets and
 * profiles recompute their own boxes and then joins these, and a set does the same with its holes.
 * A group refreshes its placed members first, because members may share a definition that holds
 * only one orientation at a time. The walks stop at the owner's last record even if that record
 * links on.
 */
#include "common/instances/extents.h"

#include <algorithm>
#include <cmath>

#include "common/geom/numeric.h"
#include "common/instances/refresh.h"

namespace korv {

namespace {

// Sweep beyond which an arc whose ends share a quadrant goes all the way
// round (three quarter turns, less the coincidence tolerance).
constexpr double kThreeQuarterTurn = 4.712388981;

// Truncation maps 0 up to just under a full turn to 0..3: 100 degrees gives 1.11, so quadrant 1.
// The clamp turns a quotient of 4, from a full turn, into 3.
int Quadrant(double angle) {
  int q = static_cast<int>(angle / (PI * 0.5));
  return std::clamp(q, 0, 3);
}

}  // namespace

void GrowBoxByArc(const Point& centre, const Point& start, const Point& end, double signedRadius,
                  Point& lowerLeft, Point& upperRight) {
  WidenBox(lowerLeft, upperRight, start);
  WidenBox(lowerLeft, upperRight, end);
  double as = DirectionAngle(centre, start);
  double ae = DirectionAngle(centre, end);
  int direction = signedRadius >= 0.0 ? 1 : -1;
  int qs = Quadrant(as);
  int qe = Quadrant(ae);
  // Ends in one quadrant can mean a short arc or one nearly all the way round. From 80 to 10
  // degrees counter-clockwise the sweep is 290 degrees, so the flag forces the first pass and all
  // four extreme points are added.
  bool full = SweepAngle(as, ae, direction) > kThreeQuarterTurn - kCoincidenceTolerance;
  double r = std::fabs(signedRadius);
  double cx = centre.x;
  double cy = centre.y;
  // Each pass leaves one quadrant and adds the extreme point on its border. With radius 5 about
  // the origin, 10 to 100 degrees counter-clockwise adds only (0, 5); clockwise between the same
  // ends it adds (5, 0), (0, -5) and (-5, 0).
  while (qs != qe || full) {
    full = false;
    Point reached{};
    if (direction > 0) {
      switch (qs) {
        case 0: reached = {cx, cy + r}; break;
        case 1: reached = {cx - r, cy}; break;
        case 2: reached = {cx, cy - r}; break;
        default: reached = {cx + r, cy}; break;
      }
      qs = (qs + 1) % 4;
    } else {
      switch (qs) {
        case 0: reached = {cx + r, cy}; break;
        case 1: reached = {cx, cy + r}; break;
        case 2: reached = {cx - r, cy}; break;
        default: reached = {cx, cy - r}; break;
      }
      // Adding 3 modulo 4 steps back one quadrant without going below 0.
      qs = (qs + 3) % 4;
    }
    WidenBox(lowerLeft, upperRight, reached);
  }
}

void UpdateComponentExtents(Element* component) {
  ComponentData& c = component->cmp;
  c.lowerLeft = kEmptyBoxLowerLeft;
  c.upperRight = kEmptyBoxUpperRight;
  for (Element* ce = c.first; ce != nullptr; ce = ce->next) {
    Element* target = ce->cmpElem.target;
    if (target == nullptr) continue;
    // A set counts only under the hole set role, while a profile counts under any role. If nothing
    // contributes, the component keeps the empty box.
    if (ce->cmpElem.role == kRoleHoleSet && target->kind == kSetKind) {
      UpdateSetExtents(target);
      WidenBox(c.lowerLeft, c.upperRight, target->set.lowerLeft);
      WidenBox(c.lowerLeft, c.upperRight, target->set.upperRight);
    } else if (target->kind == kProfileKind) {
      UpdateProfileExtents(target);
      WidenBox(c.lowerLeft, c.upperRight, target->profile.lowerLeft);
      WidenBox(c.lowerLeft, c.upperRight, target->profile.upperRight);
    }
    if (ce == c.last) break;
  }
}

void UpdateSetExtents(Element* set) {
  SetData& s = set->set;
  // A set without holes keeps the box it had.
  if (s.first == nullptr) return;
  // The first hole's centre is a valid start because it lies inside that hole's own box, so it
  // cannot enlarge the result.
  s.lowerLeft = s.first->setElem.position;
  s.upperRight = s.first->setElem.position;
  for (Element* hole = s.first; hole != nullptr; hole = hole->next) {
    UpdateHoleExtents(hole, set);
    WidenBox(s.lowerLeft, s.upperRight, hole->setElem.lowerLeft);
    WidenBox(s.lowerLeft, s.upperRight, hole->setElem.upperRight);
    if (hole == s.last) break;
  }
}

void UpdateHoleExtents(Element* hole, const Element* set) {
  SetElemData& h = hole->setElem;
  const HoleSetParams& params = set->set.params;
  double a = DegreesToRadians(h.angle);
  // Absolute values keep the half sizes positive whichever quadrant the angle falls in.
  double ca = std::fabs(std::cos(a));
  double sa = std::fabs(std::sin(a));
  double hx = 0.0;
  double hy = 0.0;
  switch (params.holeKind) {
    case 1:
      hx = hy = params.hole.round.diameter / 2.0;
      break;
    case 2: {
      double s1 = params.hole.slot.centreDistance;
      double s2 = params.hole.slot.width;
      // The slot is a centre line with a round end of half the width at each end, so only the
      // centre distance turns. Distance 20 and width 10 give half sizes 15 by 5 at 0 degrees and 5
      // by 15 at 90.
      hx = ca * s1 / 2.0 + s2 / 2.0;
      hy = sa * s1 / 2.0 + s2 / 2.0;
      break;
    }
    case 3: {
      double s1 = params.hole.rectangle.length;
      double s2 = params.hole.rectangle.height;
      // Both sides of a rectangle contribute to each axis: 40 by 20 gives 20 by 10 at 0 degrees
      // and 10 by 20 at 90.
      hx = ca * s1 / 2.0 + sa * s2 / 2.0;
      hy = sa * s1 / 2.0 + ca * s2 / 2.0;
      break;
    }
    default:
      break;
  }
  h.lowerLeft = {h.position.x - hx, h.position.y - hy};
  h.upperRight = {h.position.x + hx, h.position.y + hy};
}

void GetGroupExtents(Element* group) {
  // Built apart and stored at the end: refreshing a member may refresh a
  // nested group, and the group's own box stays whole until then.
  Point lowerLeft = kEmptyBoxLowerLeft;
  Point upperRight = kEmptyBoxUpperRight;
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    switch (m->kind) {
      case kNestElemKind: {
        // Must come before the offsets are read, since it turns the member's definition to this
        // member's orientation and copies the resulting box into the member.
        RefreshInstance(m);
        const NestElemData& n = m->nestElem;
        WidenBox(lowerLeft, upperRight,
                 {n.position.x + n.lowerLeftOffset.x, n.position.y + n.lowerLeftOffset.y});
        WidenBox(lowerLeft, upperRight,
                 {n.position.x + n.upperRightOffset.x, n.position.y + n.upperRightOffset.y});
        break;
      }
      case kTextKind: {
        const TextData& t = m->textData;
        for (const Point& c : {t.bottomLeft, t.bottomRight, t.topLeft, t.topRight}) {
          WidenBox(lowerLeft, upperRight, {t.position.x + c.x, t.position.y + c.y});
        }
        break;
      }
      case kStopKind: {
        const MarkerData& s = m->marker;
        WidenBox(lowerLeft, upperRight, {s.position.x + s.frameLeft, s.position.y + s.frameBottom});
        WidenBox(lowerLeft, upperRight, {s.position.x + s.frameRight, s.position.y + s.frameTop});
        break;
      }
      case kIcmKind:
        WidenBox(lowerLeft, upperRight, m->icm.start);
        WidenBox(lowerLeft, upperRight, m->icm.end);
        break;
      default:
        break;
    }
    if (m == group->group.last) break;
  }
  group->group.lowerLeft = lowerLeft;
  group->group.upperRight = upperRight;
}

}  // namespace korv
