/*
 * Builds temporary parts whose outline lies a set distance outside a placed part. MakeOffsetPart
 * picks the component or group builder by the definition's kind, and the group builder calls it
 * again for its members, so nested groups are covered. For a component, TravelsOf turns the major
 * profile into pieces, OffsetCarriers shifts them outward as unbounded lines and circles, and
 * OffsetProfileOf cuts these at their crossings and has AddPiece build the result. FinishProfile
 * runs once the pieces are in. A distance near or below zero takes CopyProfileOf instead.
 */
#include "nest/edit/offset_part.h"

#include <cmath>
#include <vector>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "nest/edit/part_outline.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/kerf/kerf.h"

namespace korv {

namespace {


double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
double Cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
double Len(const Point& v) { return std::hypot(v.x, v.y); }
Point Unit(const Point& v) {
  const double l = Len(v);
  return l > 0 ? Point{v.x / l, v.y / l} : Point{0, 0};
}
double Dist(const Point& a, const Point& b) { return Len(a - b); }

// One element of a profile as the torch travels it.
struct Travel {
  bool arc = false;
  Point start{};
  Point end{};
  Point centre{};
  double radius = 0;
  int dir = 1;  // arcs: 1 anticlockwise, -1 clockwise
  // Perpendicular to the radius, turned to the side of travel: at a circle's rightmost point that
  // is (0,1) anticlockwise and (0,-1) clockwise.
  Point TangentAt(const Point& p) const {
    if (!arc) return Unit(end - start);
    const Point u = Unit(p - centre);
    return {-u.y * dir, u.x * dir};
  }
};

std::vector<Travel> TravelsOf(const Element* profile) {
  std::vector<Travel> out;
  const ProfileData& pd = profile->profile;
  for (const Element* e = pd.first; e != nullptr; e = e->next) {
    const Element* base = e->pfElem.base;
    if (base != nullptr && (base->kind == kLineKind || base->kind == kCircleKind)) {
      Travel t;
      t.start = ElementStartPoint(profile, e);
      t.end = e->pfElem.destination;
      if (base->kind == kCircleKind) {
        t.arc = true;
        t.centre = base->circle.centre;
        t.radius = base->circle.radius;
        t.dir = e->pfElem.direction < 0 ? -1 : 1;
      }
      // A line of no length has no direction to measure a corner's turn by, so it is left out. An
      // arc with equal ends is kept, being a full circle.
      if (t.arc || Dist(t.start, t.end) > 0) out.push_back(t);
    }
    if (e == pd.last) break;
  }
  return out;
}

// Twice the signed area the travels enclose (anticlockwise positive).
double SignedArea(const std::vector<Travel>& travels) {
  double area = 0;
  for (const Travel& t : travels) {
    // These products add up to twice the area of the polygon through the end points; an arc still
    // lacks the part between its chord and its curve.
    area += Cross(t.start, t.end);
    if (t.arc) {
      double sweep = std::atan2(t.end.y - t.centre.y, t.end.x - t.centre.x) -
                     std::atan2(t.start.y - t.centre.y, t.start.x - t.centre.x);
      // Equal ends come out of the loop as a full turn, not 0.
      if (t.dir > 0) {
        while (sweep <= 0) sweep += 2 * PI;
      } else {
        while (sweep >= 0) sweep -= 2 * PI;
      }
      // Twice the circular segment: a half circle of radius 2 gives 4 * (PI - 0) = 4 PI, twice its
      // area of 2 PI. A clockwise sweep is negative and takes the segment away.
      area += t.radius * t.radius * (sweep - std::sin(sweep));
    }
  }
  return area;
}

// A line or circle the offset outline runs along, and the point near
// which it meets the one before.
struct Carrier {
  bool circle = false;
  Point point{};  // a point of a line, or a circle's centre
  Point dir{};    // a line's unit direction
  double radius = 0;
  int sense = 1;  // a circle's direction of travel
  // Chooses between two crossings, and stands in as the start itself while no earlier carrier has
  // been kept.
  Point hint{};
};

bool NearestMeeting(const Carrier& p, const Carrier& q, const Point& hint, Point& out) {
  auto pick = [&](const Point& a, const Point& b) { out = Dist(a, hint) <= Dist(b, hint) ? a : b; };
  if (!p.circle && !q.circle) {
    const double den = Cross(p.dir, q.dir);
    if (std::fabs(den) < kDegenerateTolerance) {
      // The same line runs on: it meets itself at the hint.
      const double apart = std::fabs(Cross(p.dir, q.point - p.point));
      if (apart > kCoincidenceTolerance) return false;
      out = p.point + p.dir * Dot(hint - p.point, p.dir);
      return true;
    }
    // t is the distance along p: from (0,0) along (1,0), against a line through (10,5) along
    // (0,1), t is 10 and they meet at (10,0).
    const double t = Cross(q.point - p.point, q.dir) / den;
    out = p.point + p.dir * t;
    return true;
  }
  if (p.circle != q.circle) {
    const Carrier& line = p.circle ? q : p;
    const Carrier& circle = p.circle ? p : q;
    const double t = Dot(circle.point - line.point, line.dir);
    const Point foot = line.point + line.dir * t;
    const double h = Dist(foot, circle.point);
    if (h > circle.radius + kCoincidenceTolerance) return false;
    // Touching within the tolerance gives one meeting, the foot, and keeps the root below from a
    // negative number.
    if (h >= circle.radius - kRoundingTolerance) {
      out = foot;
      return true;
    }
    const double s = std::sqrt(circle.radius * circle.radius - h * h);
    pick(foot + line.dir * (-s), foot + line.dir * s);
    return true;
  }
  const Point d = q.point - p.point;
  const double dist = Len(d);
  // Circles on one centre have no single crossing. OffsetProfileOf then drops the later carrier
  // and the earlier one runs on in its place.
  if (dist < kDegenerateTolerance) return false;
  const Point u{d.x / dist, d.y / dist};
  if (dist > p.radius + q.radius + kCoincidenceTolerance ||
      dist < std::fabs(p.radius - q.radius) - kCoincidenceTolerance) return false;
  // Distance from p's centre to the chord the circles share. Radii 5 and 5 with centres 6 apart
  // give a = 3 and h = 4, so the crossings lie 4 to either side of the centre line.
  const double a = (p.radius * p.radius - q.radius * q.radius + dist * dist) / (2 * dist);
  const double h2 = p.radius * p.radius - a * a;
  const Point m = p.point + u * a;
  if (h2 <= kDegenerateTolerance) {
    out = m;
    return true;
  }
  const double h = std::sqrt(h2);
  pick(Point{m.x - u.y * h, m.y + u.x * h}, Point{m.x + u.y * h, m.y - u.x * h});
  return true;
}

// The outward offset of a closed contour of orientation s (1 anticlockwise)
// by d: parallel lines, concentric arcs (concave arcs the offset swallows
// left out) and an arc of radius d about every convex corner, each meeting
// the one before at their crossing.
std::vector<Carrier> OffsetCarriers(const std::vector<Travel>& travels, int s, double d) {
  std::vector<Carrier> out;
  const std::size_t n = travels.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Travel& q = travels[(i + n - 1) % n];
    const Travel& e = travels[i];
    const Point v = e.start;
    const Point tq = q.TangentAt(v);
    const Point te = e.TangentAt(v);
    // Normals pointing out of the contour: travel along (1,0) on an anticlockwise contour gives
    // (0,-1), the right-hand side. On a clockwise one s flips it.
    const Point nq{s * tq.y, -s * tq.x};
    const Point ne{s * te.y, -s * te.x};
    const Point fromQ = v + nq * d;
    const Point fromE = v + ne * d;
    // Positive where the contour bulges outward, whichever way it runs, because s cancels the
    // orientation.
    const double turn = s * std::atan2(Cross(tq, te), Dot(tq, te));
    Point hint{(fromQ.x + fromE.x) / 2, (fromQ.y + fromE.y) / 2};
    // At a convex corner the two shifted pieces part, and an arc from fromQ to fromE bridges the
    // gap. At a straight or concave corner they touch or cross, so no arc is needed.
    if (n > 1 && turn > kCoincidenceTolerance && turn < PI - kCoincidenceTolerance) {
      Carrier corner;
      corner.circle = true;
      corner.point = v;
      corner.radius = d;
      corner.sense = s;
      corner.hint = fromQ;
      out.push_back(corner);
      hint = fromE;
    }
    Carrier c;
    c.hint = hint;
    if (!e.arc) {
      c.point = fromE;
      c.dir = te;
    } else {
      // An arc that turns against the contour is concave and shrinks: with d 3, radius 5 becomes
      // 2, while a convex arc of radius 5 becomes 8.
      const bool concave = e.dir != s;
      if (concave && e.radius < d + kCoincidenceTolerance) continue;
      c.circle = true;
      c.point = e.centre;
      c.radius = concave ? e.radius - d : e.radius + d;
      c.sense = e.dir;
      if (c.radius <= kCoincidenceTolerance) continue;
    }
    out.push_back(c);
  }
  return out;
}

// A profile element on a new line or circle from `start` to `end`.
void AddPiece(DesignDatabase& document, Element* profile, const Carrier& c, const Point& start, const Point& end) {
  Element* base = nullptr;
  if (c.circle) {
    base = CreateCircle(document, c.point, c.radius);
    if (base == nullptr) return;
    base->circle.arc = 1;
  } else {
    base = CreateLineTwoPoints(document, start, end, 1);
    if (base == nullptr) return;
  }
  // The offset's lines and circles are never shown on their own, and go
  // with the profile.
  base->hidden = 1;
  Element* element = AddProfileElement(document, profile, base, start, end, kProfileElemKind, 0);
  // A line is made from its start to its end, so it runs forward; an arc has to carry its sense of
  // travel.
  element->pfElem.direction = static_cast<std::int8_t>(c.circle ? c.sense : 1);
}

// Takes the start from the last piece's destination, so the contour closes on itself. The pieces
// must be in before this runs; an empty profile keeps the start it was created with.
void FinishProfile(Element* profile) {
  ProfileData& p = profile->profile;
  if (p.last != nullptr) p.startPoint = p.last->pfElem.destination;
  p.flags = kProfileComplete;
  OrientProfileElements(profile, 1);
  RecomputeProfileMeasures(profile);
}

Element* OffsetProfileOf(DesignDatabase& document, const std::vector<Travel>& travels, double d) {
  Element* profile = CreateProfile(document);
  if (travels.empty()) return profile;
  int s = SignedArea(travels) < 0 ? -1 : 1;
  if (travels.size() == 1 && travels[0].arc) {
    // A single circle grows about its centre.
    const Travel& t = travels[0];
    Carrier c;
    c.circle = true;
    c.point = t.centre;
    c.radius = t.radius + d;
    c.sense = t.dir;
    // The start keeps its bearing from the centre: centre (0,0), start (4,0) and d 2 give radius 6
    // and the point (6,0), used as both ends.
    const Point at = t.centre + Unit(t.start - t.centre) * c.radius;
    Element* base = CreateCircle(document, c.point, c.radius);
    if (base != nullptr) {
      base->hidden = 1;
      Element* element = AddProfileElement(document, profile, base, at, at, kProfileElemKind, 0);
      element->pfElem.direction = static_cast<std::int8_t>(t.dir);
    }
    FinishProfile(profile);
    return profile;
  }
  std::vector<Carrier> carriers = OffsetCarriers(travels, s, d);
  // Each carrier meets the one kept before it; one that meets nothing is
  // dropped.
  std::vector<Carrier> kept;
  std::vector<Point> starts;
  for (const Carrier& c : carriers) {
    Point at = c.hint;
    // The two lists grow together, so that starts[i] is where kept[i] meets kept[i - 1].
    if (!kept.empty() && !NearestMeeting(kept.back(), c, c.hint, at)) continue;
    kept.push_back(c);
    starts.push_back(at);
  }
  if (kept.size() >= 2) {
    Point closing = kept.front().hint;
    // The first carrier had nothing before it in the loop, so its start is settled here against
    // the last one. Without a crossing it keeps its hint.
    if (NearestMeeting(kept.back(), kept.front(), kept.front().hint, closing)) starts.front() = closing;
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Point& a = starts[i];
    const Point& b = starts[(i + 1) % kept.size()];
    // A piece ends where the next one starts; one shrunk to a point is skipped.
    if (Dist(a, b) <= kCoincidenceTolerance) continue;
    AddPiece(document, profile, kept[i], a, b);
  }
  FinishProfile(profile);
  return profile;
}

Element* CopyProfileOf(DesignDatabase& document, const std::vector<Travel>& travels) {
  Element* profile = CreateProfile(document);
  for (const Travel& t : travels) {
    Carrier c;
    c.circle = t.arc;
    c.point = t.centre;
    c.radius = t.radius;
    c.sense = t.dir;
    AddPiece(document, profile, c, t.start, t.end);
  }
  FinishProfile(profile);
  return profile;
}

}  // namespace

// A distance of 5 with a kerf of 2 gives 3. The result can fall below 0, which
// MakeComponentOffsetPart takes as a plain copy.
double EffectiveOffsetDistance(const Element* header, double distance) {
  if (header != nullptr && ProgramConfiguration().user.Nest.AllowKerfProg && header->nest.kerfProgrammed == 1) {
    distance -= header->nest.kerf;
  }
  return distance;
}

Element* MakeComponentOffsetPart(DesignDatabase& document, Element* header, Element* instance, double distance) {
  const double d = EffectiveOffsetDistance(header, distance);
  const bool plain = d < 0 || std::fabs(d) < kCoincidenceTolerance;
  // Comes before the definition's outline is read, so that the outline copied is this instance's
  // and agrees with the angle, mirror and geometry set recorded below.
  RefreshInstance(instance);
  const NestElemData& from = instance->nestElem;
  const Element* component = from.definition;
  Element* offset = CreateComponent(document, "", "", kOffsetPartName, kOffsetPartName, 0);
  offset->cmp.angle = from.angle;
  offset->cmp.mirror = from.mirror;
  offset->cmp.geometrySet = from.geometrySet;
  offset->cmp.offsetCopy = 1;

  const Element* major = MajorProfileOf(component);
  const std::vector<Travel> travels = major != nullptr ? TravelsOf(major) : std::vector<Travel>{};
  Element* profile = plain ? CopyProfileOf(document, travels) : OffsetProfileOf(document, travels, d);
  LeadInRecord in{};
  std::int8_t side = from.leadIn.side;
  // A side of 0 on the instance falls back to the one on the component's first element.
  if (side == 0 && component != nullptr && component->kind == kComponentKind && component->cmp.first != nullptr) {
    side = component->cmp.first->cmpElem.leadIn.side;
  }
  in.side = side;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  CreateComponentElement(document, offset, profile, kRoleClosedMajor, &in, &out);
  UpdateComponentExtents(offset);
  Element* placed = CreatePlacedInstance(document, offset, from.position, from.angle, from.mirror, from.enslaved,
                                         from.archived, static_cast<std::uint32_t>(from.geometrySet));
  GetPlacedExtents(placed);
  return placed;
}

Element* MakeGroupOffsetPart(DesignDatabase& document, Element* header, Element* instance, double distance) {
  RefreshInstance(instance);
  const NestElemData& from = instance->nestElem;
  Element* group = from.definition;
  Element* offset = CreateGroupDefinition(document, "", "", kGroupOffsetPartName, kGroupOffsetPartName, 0);
  offset->group.mirror = group->group.mirror;
  offset->group.angle = group->group.angle;
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind && m->nestElem.definition != nullptr) {
      Element* part = MakeOffsetPart(document, header, m, distance);
      if (part != nullptr) {
        // MakeOffsetPart left the new member in the nest, where it was counted. It has to leave
        // both the list and the count before it joins the group.
        UnlinkFromContainer(document, part);
        --document.container->nest.count;
        AppendGroupMember(offset, part);
      }
    }
    if (m == group->group.last) break;
  }
  offset->group.flagM = 0;
  Element* placed = CreatePlacedInstance(document, offset, from.position, from.angle, from.mirror, from.enslaved,
                                         from.archived, static_cast<std::uint32_t>(from.geometrySet));
  GetGroupExtents(offset);
  GetPlacedExtents(placed);
  return placed;
}

// Holds the preconditions of both builders: a placed instance with a definition, and a document
// with a container.
Element* MakeOffsetPart(DesignDatabase& document, Element* header, Element* instance, double distance) {
  if (instance == nullptr || instance->kind != kNestElemKind || instance->nestElem.definition == nullptr ||
      document.container == nullptr) {
    return nullptr;
  }
  if (instance->nestElem.definition->kind == kGroupKind) {
    return MakeGroupOffsetPart(document, header, instance, distance);
  }
  if (instance->nestElem.definition->kind != kComponentKind) return nullptr;
  return MakeComponentOffsetPart(document, header, instance, distance);
}

void FreeOffsetPart(DesignDatabase& document, Element* /*nestHeader*/, Element* offsetInstance) {
  // Does nothing without a part, so it may follow a MakeOffsetPart that returned null.
  if (offsetInstance == nullptr || document.container == nullptr) return;
  DeleteContainerElement(document, offsetInstance, true);
}

}  // namespace korv
