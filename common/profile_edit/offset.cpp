/*
 * Builds a new profile parallel to an existing one, on a chosen side of a picked element. The side
 * is first reduced to a sign w and a positive distance. The source chain is then walked in order:
 * each element yields an offset start point and an offset base, and an arc goes in ahead of it
 * where the corner opens. Pieces are joined in chain order, and an element whose offset vanishes
 * is skipped.
 */
#include "common/profile_edit/offset.h"

#include <cmath>

#include "common/component/lead_geometry.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/containers.h"
#include "common/model/lead_types.h"
#include "common/profile/profile.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_pick.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

bool OnKind(const Element* e, int kind) { return e != nullptr && e->pfElem.base != nullptr && e->pfElem.base->kind == kind; }

// Heading of travel at a point: a line uses its direction vector, flipped when run backwards, and
// a circle uses the radius angle plus or minus a quarter turn. At radius angle 0 with direction 1
// this gives PI/2.
double TravelAngle(const Element* e, const Point& at) {
  const Element* base = e->pfElem.base;
  if (base->kind == kLineKind) {
    return Atan2Positive(e->pfElem.direction * base->line.cos, e->pfElem.direction * base->line.sin);
  }
  return NormaliseAngle(DirectionAngle(base->circle.centre, at) + e->pfElem.direction * PI / 2.0);
}

// The point at distance d from `at` along the element's lead normal.
Point OffsetPoint(const Element* e, const Element* profile, const Point& at, double d, int w) {
  // Borrows the lead-in geometry: the pierce point of a straight lead of length d is the offset
  // point. The side stays 1, so w does the choosing.
  LeadInRecord lead{};
  lead.entry = at;
  lead.type = kLeadInLine;
  lead.length = d;
  lead.side = 1;
  LeadInLinePoint(e, profile, lead, 0, w);
  return lead.pierce;
}

// The offset base of an element, or null when the offset vanishes.
Element* OffsetBase(DesignDatabase& design, const Element* e, const Point& through, double d) {
  const Element* base = e->pfElem.base;
  if (base->kind == kLineKind) {
    Element* line = CreateParallelLine(design, base, &through, d);
    LineData& l = line->line;
    l.segment = 1;
    // Both ends are lengthened by d to give neighbours room to meet: limits 0 and 100 with d 5
    // become -5 and 105.
    Point start = LinePoint(l, l.t1 - d, l.d);
    Point end = LinePoint(l, l.t2 + d, l.d);
    SetLineFromPoints(l, start, end);
    return line;
  }
  if (base->kind != kCircleKind) return nullptr;
  const CircleData& c = base->circle;
  // Measuring from the offset point needs no side sign: radius 10 and d 3 give 13 outside or 7
  // inside.
  double radius = PointDistance(through, c.centre);
  if (radius <= kCoincidenceTolerance) return nullptr;
  // Runs against the side and would vanish.
  if (radius < c.radius && c.radius <= d + kCoincidenceTolerance) return nullptr;
  Element* circle = CreateCircle(design, c.centre, radius);
  if (circle == nullptr) return nullptr;
  if (c.arc != 0) {
    // Scaling about the centre keeps the angles of the arc ends; radius 10 to 13 makes f 1.3.
    double f = radius / c.radius;
    CircleData& o = circle->circle;
    o.arc = 1;
    o.start = {c.centre.x + (c.start.x - c.centre.x) * f, c.centre.y + (c.start.y - c.centre.y) * f};
    o.end = {c.centre.x + (c.end.x - c.centre.x) * f, c.centre.y + (c.end.y - c.centre.y) * f};
  }
  return circle;
}

}  // namespace

Element* PickOffsetElement(DesignDatabase& design, const Point& point, double pickTolerance, Element** profile) {
  Element* found = pick::FindProfileAtPoint(design, point, pickTolerance);
  Point at = point;
  Element* element = found != nullptr ? pick::SnapToProfileElement(found, at, pickTolerance) : nullptr;
  if (element == nullptr) {
    ShowStatusError(design, kErrorNoElement);
    return nullptr;
  }
  // Written only on success, so after a failed pick the caller's pointer is unchanged.
  if (profile != nullptr) *profile = found;
  return element;
}

Element* OffsetProfile(DesignDatabase& design, Element* profile, const Element* picked, const Point& side,
                       double distance, double minOffsetArcLength) {
  if (profile == nullptr || picked == nullptr || profile->profile.first == nullptr) return nullptr;
  ProfileData& p = profile->profile;
  bool open = (p.flags & kProfileOpen) != 0;
  if (open && p.count < 3) return nullptr;
  // Orientation of the profile; open profiles and those of zero area count as +1.
  int o = open ? 1 : SignOf(p.area);
  if (o == 0) o = 1;

  const Element* pickedBase = picked->pfElem.base;
  double sideDistance = 0.0;
  if (pickedBase->kind == kLineKind) {
    sideDistance = LineSide(side, pickedBase->line);
  } else if (pickedBase->kind == kCircleKind) {
    // Positive inside the circle, negative outside.
    sideDistance = pickedBase->circle.radius - PointDistance(side, pickedBase->circle.centre);
  }
  double d = distance;
  bool zero = pickedBase->kind == kCircleKind ? std::fabs(d) < kCoincidenceTolerance : d == 0.0;
  if (zero) d = std::fabs(sideDistance);
  // The sign of d is used here, before fabs drops it, so a negative distance flips the side. With
  // direction 1, o 1, radius 10, a side point 7 from the centre and d 5, the product is 15 and w
  // becomes -1.
  int w = -(picked->pfElem.direction * o * sideDistance * d) < 0.0 ? -1 : 1;
  d = std::fabs(d);

  // Leads on an open profile use +1 as the orientation; keep the override
  // clear so the offset points follow the profile's own side.
  SetLeadSideOverride(false, 0);
  Element* q = CreateProfile(design);
  Element* start = open ? p.first->next : p.first;
  // g is the element before f. On a closed profile the first corner therefore lies between the
  // last and first elements.
  Element* g = open ? p.first : p.last;
  Point fixedStart = p.startPoint;
  Point lastOffset{};
  for (Element* f = start; f != nullptr; g = f, f = f->next) {
    if (open && OnKind(f, kPointKind)) break;
    Point k = ElementStartPoint(profile, f);
    Point offsetStart = OffsetPoint(f, profile, k, d, w);
    Element* base = OffsetBase(design, f, offsetStart, d);
    if (g != nullptr && !OnKind(g, kPointKind)) {
      // Turn at the corner, swept in the direction a corner arc would run. A corner that closes up
      // on the offset side fails the range test below and gets no arc.
      double turn = SweepAngle(TravelAngle(g, k), TravelAngle(f, k), o * w);
      // A right angle with d 10 gives an arc about 15.7 long, which is kept; a turn of 0.02 gives
      // 0.2, which the default limit of 0.25 leaves out.
      if (turn > kCoincidenceTolerance && turn < PI - kCoincidenceTolerance && d * turn > minOffsetArcLength &&
          g->pfElem.preCut == 0 &&
          f->pfElem.preCut == 0) {
        // The arc is centred on the source corner, so it touches the offsets of both neighbours.
        Element* arc = CreateCircle(design, k, d);
        Point gEnd = OffsetPoint(g, profile, k, d, w);
        if (arc != nullptr) {
          Element* joined = JoinElementToProfile(nullptr, design, q, arc, gEnd, false);
          if (joined != nullptr) {
            joined->pfElem.direction = static_cast<std::int8_t>(o * w);
          } else {
            ReleaseElement(design, arc);
          }
        }
      }
    }
    if (base != nullptr) {
      Point at = offsetStart;
      Element* joined = JoinElementToProfile(nullptr, design, q, base, at, false);
      if (joined != nullptr) {
        joined->pfElem.direction = f->pfElem.direction;
        joined->pfElem.preCut = f->pfElem.preCut;
      } else {
        ReleaseElement(design, base);
      }
    }
    // Updated even when the base vanished, so after the loop it is the offset of the last
    // element's end.
    lastOffset = OffsetPoint(f, profile, f->pfElem.destination, d, w);
  }
  if (q->profile.first == nullptr) {
    DeleteProfile(design, q);
    return nullptr;
  }
  if (open) {
    ReverseProfile(design, q, false);
    FixProfileEndPoint(nullptr, design, q, fixedStart, kCoincidenceTolerance);
    FixProfileEndPoint(nullptr, design, q, lastOffset, kCoincidenceTolerance);
  } else {
    // The chain closes through the first offset element (a corner arc or
    // the first element's offset), joined once more at the end.
    const Element* first = q->profile.first;
    Point at = lastOffset;
    // Joins the same base again, not a copy, so its direction and preCut are taken from the first
    // entry.
    Element* joined = JoinElementToProfile(nullptr, design, q, first->pfElem.base, at, false);
    if (joined != nullptr) {
      joined->pfElem.direction = first->pfElem.direction;
      joined->pfElem.preCut = first->pfElem.preCut;
    }
    CloseProfile(nullptr, design, q, &lastOffset, kCoincidenceTolerance);
  }
  design.modified = 1;
  return q;
}

}  // namespace korv
