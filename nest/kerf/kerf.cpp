/*
 * Gives components a second set of geometry, offset by half the kerf, and switches placed
 * instances and their leads between it and the nominal one. BuildKerfGeometry makes the kerf sets,
 * the apply and remove functions choose which set instances show, and FreeKerfGeometry deletes the
 * sets again. A component has one set in its main list and the other in its kerf list, and
 * SwapComponentGeometry exchanges them. Figures of the hidden set and the nominal leads are kept
 * in program-wide maps keyed by element. Kerf has to be taken off before the sets are freed, the
 * order that ChangeNozzleSize follows.
 */
#include "nest/kerf/kerf.h"

#include <cmath>
#include <map>
#include <utility>

#include "common/component/component.h"
#include "common/component/lead_geometry.h"
#include "common/component/lead_records.h"
#include "common/model/tolerances.h"
#include "common/tables/material_tables.h"
#include "common/edit/copy_transform.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/geom/line_construct.h"
#include "common/profile/profile.h"
#include "common/profile/profile_area.h"
#include "common/profile/profile_pick.h"
#include "common/profile_edit/offset.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "nest/edit/lead_restore.h"
#include "nest/edit/profile_crossing.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"

namespace korv {

namespace {

// The nominal own lead records of instances shown with kerf, so that
// taking the kerf off gives them back exactly.
struct KerfLeadMemory {
  // Keyed by the instance's address. An entry is stored when kerf is applied to an instance with
  // leads of its own and erased when it is taken off.
  std::map<const Element*, std::pair<LeadInRecord, LeadOutRecord>> nominal;
};
KerfLeadMemory& Memory() { return ProgramMember<KerfLeadMemory>(); }

// The area, length and self-crossing flag of each component's geometry set
// that is not shown.
struct OtherSet {
  double area = 0.0;
  double perimeter = 0.0;
  std::int32_t selfCrossing = 0;
};
struct OtherSets {
  std::map<const Element*, OtherSet> sets;
};
// A component that has no entry yet gets one filled with zeros.
OtherSet& OtherGeometry(const Element* component) { return ProgramMember<OtherSets>().sets[component]; }

Element* Nest(const DesignDatabase& design) { return CurrentNestHeader(design); }

// Holds a component at angle 0, not mirrored, in the list it shows now.
void HoldAtZero(Element* component) {
  // A temporary instance at the default angle carries the orientation to RefreshInstance. It names
  // the set the component shows already, so no change of set is asked for.
  Element temp;
  temp.kind = kNestElemKind;
  temp.nestElem.definition = component;
  temp.nestElem.mirror = 1;
  temp.nestElem.geometrySet = component->cmp.geometrySet;
  RefreshInstance(&temp);
}

int CountList(const Element* first) {
  int n = 0;
  for (const Element* e = first; e != nullptr; e = e->next) ++n;
  return n;
}

// The outward normal of a profile at a point of one of its elements.
Point OutwardNormal(const Element* profile, const Element* element, const Point& p) {
  const Element* base = element->pfElem.base;
  Point t{1, 0};
  if (base != nullptr && base->kind == kLineKind) {
    t = {base->line.cos, base->line.sin};
  } else if (base != nullptr && base->kind == kCircleKind) {
    double dx = p.x - base->circle.centre.x;
    double dy = p.y - base->circle.centre.y;
    const double r = std::hypot(dx, dy);
    // At the centre itself there is no direction; the normal then comes out as zero and a point
    // moved along it stays put.
    if (r > 0) {
      dx /= r;
      dy /= r;
    }
    // The radius turned a quarter to the left is the counter-clockwise tangent.
    t = {-dy, dx};
  }
  // A negative direction means that the profile runs along its base element backwards.
  const double d = element->pfElem.direction < 0 ? -1.0 : 1.0;
  t = {t.x * d, t.y * d};
  const double o = profile->profile.area < 0 ? -1.0 : 1.0;
  return {o * t.y, -o * t.x};
}

// A point beside the profile's first element, outside it (outward) or
// inside it, `distance` away.
Point SidePoint(const Element* profile, double distance, bool outward) {
  const Element* first = profile->profile.first;
  const Point start = ElementStartPoint(profile, first);
  const Point end = first->pfElem.destination;
  Point mid{(start.x + end.x) / 2, (start.y + end.y) / 2};
  const Element* base = first->pfElem.base;
  // The middle of an arc's chord does not lie on the arc, so an arc uses its start point.
  if (base != nullptr && base->kind == kCircleKind) mid = start;
  const Point n = OutwardNormal(profile, first, mid);
  const double s = outward ? distance : -distance;
  return {mid.x + n.x * s, mid.y + n.y * s};
}

// OffsetProfile is told the side by a point lying on it. Returns null for anything but a profile
// with elements, and callers then go on with the nominal profile.
Element* Offset(DesignDatabase& design, Element* profile, double h, bool outward) {
  if (profile == nullptr || profile->kind != kProfileKind || profile->profile.first == nullptr) return nullptr;
  return OffsetProfile(design, profile, profile->profile.first, SidePoint(profile, h, outward), h);
}

// The lead-in point moved by h across the profile it lies on.
Point MovedAcross(const Element* from, const Point& point, double h) {
  // The snap puts p on the outline, so the move starts from there and not from a point slightly
  // beside it. A positive h moves outwards and a negative one inwards; a point that is not on the
  // profile comes back unchanged.
  Point p = point;
  const Element* element = pick::SnapToProfileElement(from, p, 2 * kCoincidenceTolerance + kRoundingTolerance);
  if (element == nullptr) return point;
  const Point n = OutwardNormal(from, element, p);
  return {p.x + n.x * h, p.y + n.y * h};
}

// A moved lead point put on `onto` (its start when it is not near it).
Point OntoProfile(const Element* onto, const Point& moved, double h) {
  Point snapped = moved;
  // The reach is the offset plus a small margin, so for h = 0.5 the outline may lie up to 0.51
  // away.
  if (pick::SnapToProfileElement(onto, snapped, std::fabs(h) + 0.01) != nullptr) return snapped;
  return onto->profile.startPoint;
}

// The lead-in point moved by h across the profile and put on `onto`.
Point MovedLeadPoint(const Element* from, const Element* onto, const Point& point, double h) {
  return OntoProfile(onto, MovedAcross(from, point, h), h);
}

// The leads a kerf member gets built on its new profile.
enum class LeadBuild { None, Major, Minor, Piece };

// An open profile of one line, which the general offset leaves alone: the
// line moved by s to its left (s < 0: right).
Element* OffsetSingleLine(DesignDatabase& design, const Element* line, const Point& from, const Point& to, double s) {
  if (line->pfElem.base->kind != kLineKind) return nullptr;
  // Points after the line are allowed. Any other element means a longer path, which this shortcut
  // can't offset.
  for (const Element* e = line->next; e != nullptr; e = e->next) {
    if (e->pfElem.base != nullptr && e->pfElem.base->kind != kPointKind) return nullptr;
  }
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  // The line's direction turned left and scaled by s: from (0, 0) to (10, 0) with s = 2 gives (0,
  // 2). The caller has ruled out a length of zero.
  const Point n{-(to.y - from.y) / length * s, (to.x - from.x) / length * s};
  const Point a{from.x + n.x, from.y + n.y};
  Point b{to.x + n.x, to.y + n.y};
  Element* offset = CreateProfile(design);
  JoinElementToProfile(nullptr, design, offset, CreateLineTwoPoints(design, a, b, 1), b, true);
  FixProfileEndPoint(nullptr, design, offset, b, kCoincidenceTolerance);
  FixProfileEndPoint(nullptr, design, offset, a, kCoincidenceTolerance);
  return offset;
}

// Offsets an open profile by h to its kerf side (+1 left of the way it is
// cut, -1 right), starting from its start point.
Element* OffsetOpen(DesignDatabase& design, Element* profile, double h, int side) {
  const ProfileData& p = profile->profile;
  Element* picked = p.first;
  // Passes over leading elements without a base, and points, to find a line or arc that has a
  // side.
  while (picked != nullptr && (picked->pfElem.base == nullptr || (picked->pfElem.base->kind != kLineKind &&
                                                                  picked->pfElem.base->kind != kCircleKind))) {
    picked = picked->next;
  }
  if (picked == nullptr) return nullptr;
  const Point from = ElementStartPoint(profile, picked);
  const Point to = picked->pfElem.destination;
  const double s = side > 0 ? h : -h;
  Point at{};
  const Element* base = picked->pfElem.base;
  if (base->kind == kLineKind) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Written as a negated test so that a length that is not a number is refused along with zero.
    if (!(length > 0.0)) return nullptr;
    const Point left{-(to.y - from.y) / length, (to.x - from.x) / length};
    // A point beside the middle of the line shows the side: from (0, 0) to (10, 0) with h = 0.5
    // and side 1 it is (5, 0.5).
    at = {(from.x + to.x) / 2 + left.x * s, (from.y + to.y) / 2 + left.y * s};
  } else {
    // Left of an arc cut counter-clockwise is towards its centre.
    const Point& centre = base->circle.centre;
    const double r = std::hypot(centre.x - from.x, centre.y - from.y);
    if (!(r > 0.0)) return nullptr;
    // For a clockwise arc the centre lies to the right, so the sign turns round.
    const double inward = picked->pfElem.direction >= 0 ? s : -s;
    at = {from.x + (centre.x - from.x) / r * inward, from.y + (centre.y - from.y) / r * inward};
  }
  if (Element* offset = OffsetProfile(design, profile, picked, at, h)) return offset;
  // Reached when the general offset gave nothing. For an arc this returns null as well, and the
  // caller keeps the nominal profile.
  return OffsetSingleLine(design, picked, from, to, s);
}

// The low byte of the type chooses between the arc and the line construction; a kind of 0 builds
// nothing. The sign is 1 for outside the profile and -1 for inside.
void BuildLeadInOn(const Element* element, const Element* profile, LeadInRecord& in, int sign) {
  const int type = in.type & 0xFF;
  if (type == kLeadInArc || type == kLeadInA180) {
    LeadInArcPoints(element, profile, in, 1, sign, type == kLeadInA180);
  } else if (type != 0) {
    LeadInLinePoint(element, profile, in, 1, sign);
  }
}

// Builds the leads of a closed profile again at its lead-in point, which
// lies on it: outside it for the major (sign 1), inside for a minor (-1).
// Left as they are when no element takes a lead there.
void BuildLeadsAt(DesignDatabase& design, const Element* profile, LeadInRecord& in, LeadOutRecord& out, int sign) {
  Point at = in.entry;
  int corner = 0;
  // The side is turned round for a major, because its leads lie outside the profile and those of a
  // minor inside.
  const int side = sign > 0 ? -in.side : in.side;
  Element* element = FindLeadElement(design, profile, at, corner, side, false, sign, kCoincidenceTolerance);
  if (element == nullptr) return;
  // The entry is written back just after an element was found, so a failed search leaves the
  // record untouched.
  in.entry = at;
  BuildLeadInOn(element, profile, in, sign);
  int landing = 0;
  // Needs the lead-in finished first, since the lead-out is worked out from it.
  Element* exit =
      ApplyLeadOutOverrun(design, in, out, element, profile, sign > 0 ? kRoleClosedMajor : kRoleMinor, landing);
  // Without an element from the overrun, the exit is looked up at the point already in the record.
  // A lead-out of kind None needs no element.
  if (exit == nullptr && out.type != kLeadOutNone) {
    Point exitAt = out.exit;
    int exitCorner = 0;
    exit = FindLeadElement(design, profile, exitAt, exitCorner, side, false, sign, kCoincidenceTolerance);
  }
  if (exit == nullptr) return;
  if (out.type == kLeadOutLine) {
    LeadOutLinePoint(exit, profile, in, out, 1, sign);
  } else if (out.type == kLeadOutArc || out.type == kLeadOutA180) {
    LeadOutArcPoints(exit, profile, in, out, 1, sign, out.type == kLeadOutA180);
  }
}

// The lead-in of an open piece of a major cut around pre-cut elements, at
// the piece's start, on the side it is cut from.
void BuildPieceLeadIn(const Element* profile, LeadInRecord& in, int side) {
  // The lead is built on the element after the profile's first one; a profile with fewer than two
  // gets no lead-in.
  const Element* element = profile->profile.first != nullptr ? profile->profile.first->next : nullptr;
  if (element == nullptr) return;
  // The override outlasts this call until it is cleared, so the reset below must follow on the
  // same path. Left on, it would act on leads built later.
  SetLeadSideOverride(true, side < 0 ? 1 : -1);
  in.entry = profile->profile.startPoint;
  BuildLeadInOn(element, profile, in, 1);
  SetLeadSideOverride(false, 0);
}

}  // namespace

// Rewrites the base lines and arcs so that their own ends agree with the path through the profile.
// It walks from the start point, and each element runs from the previous destination to its own.
// The direction argument is -1 for a mirrored component and concerns arcs alone.
void OrientProfileElements(Element* profile, int direction) {
  if (profile == nullptr || profile->kind != kProfileKind) return;
  const ProfileData& p = profile->profile;
  const Element* first = p.first;
  if (first == nullptr) return;
  // A single full circle has no ends to set.
  if (p.count == 1 && first->pfElem.base != nullptr && first->pfElem.base->kind == kCircleKind &&
      first->pfElem.base->circle.arc == 0) {
    return;
  }
  Point previous = p.startPoint;
  for (Element* e = p.first; e != nullptr; e = e->next) {
    Element* base = e->pfElem.base;
    const Point point = e->pfElem.destination;
    // A line whose ends coincide gives no direction, so it keeps the one it has.
    const bool same = std::fabs(previous.x - point.x) < kCoincidenceTolerance &&
                      std::fabs(previous.y - point.y) < kCoincidenceTolerance;
    if (base != nullptr && base->kind == kLineKind && !same) {
      if (e->pfElem.direction >= 0) {
        SetLineFromPoints(base->line, previous, point);
      } else {
        SetLineFromPoints(base->line, point, previous);
      }
    } else if (base != nullptr && base->kind == kCircleKind && base->circle.arc != 0) {
      // The two signs are multiplied, so an arc with direction -1 in a mirrored component gives 1
      // and starts at the previous point.
      if (e->pfElem.direction * direction >= 0) {
        base->circle.start = previous;
        base->circle.end = point;
      } else {
        base->circle.start = point;
        base->circle.end = previous;
      }
    }
    previous = point;
    if (e == p.last) break;
  }
}

int KerfProgrammingActive(const DesignDatabase& design) {
  return Nest(design) != nullptr && ProgramConfiguration().user.Nest.AllowKerfProg ? 1 : 0;
}

// Exchanges the shown set with the hidden one, together with box, area, length and crossing flag.
// Returns 0 and changes nothing when either set is missing.
int SwapComponentGeometry(DesignDatabase& /*design*/, Element* component) {
  ComponentData& c = component->cmp;
  if (c.first == nullptr || c.kerfFirst == nullptr) return 0;
  // The list about to be hidden is first brought back to angle 0 without mirroring, the state in
  // which BuildComponentKerfSet makes the other one. A later refresh can then count on it.
  HoldAtZero(component);
  std::swap(c.first, c.kerfFirst);
  std::swap(c.last, c.kerfLast);
  std::swap(c.lowerLeft, c.secondLowerLeft);
  std::swap(c.upperRight, c.secondUpperRight);
  OtherSet& other = OtherGeometry(component);
  std::swap(c.area, other.area);
  std::swap(c.perimeter, other.perimeter);
  std::swap(c.dodgy, other.selfCrossing);
  // No count is kept for the hidden list, so it is taken anew.
  c.count = CountList(c.first);
  c.geometrySet = c.geometrySet != 0 ? 0 : 1;
  UpdateComponentExtents(component);
  return 1;
}

int BuildComponentKerfSet(DesignDatabase& design, Element* instance, double h) {
  Element* component = instance->nestElem.definition;
  ComponentData& c = component->cmp;
  // Instances share their definition, so the set is built for the first and found ready by the
  // others. An existing set is kept even if h differs, which is why a new kerf size needs
  // FreeKerfGeometry first.
  if (c.kerfFirst != nullptr || c.first == nullptr) return 1;
  HoldAtZero(component);
  // The kerf members are made in the component's own list, which is then
  // moved aside as the kerf set; the leads are built while they are there.
  Element* nominalFirst = c.first;
  Element* nominalLast = c.last;
  const int nominalCount = c.count;
  const Point low = c.lowerLeft;
  const Point high = c.upperRight;
  // Making profiles and members is no edit by the user, so the design's modified mark is put back
  // at the end.
  const std::uint8_t modified = design.modified;
  c.first = c.last = nullptr;
  c.count = 0;
  // The first member is the outer profile and is offset outwards; the ones after it are offset
  // inwards.
  bool major = true;
  const int direction = c.mirror < 0 ? -1 : 1;
  double area = 0.0;
  double perimeter = 0.0;
  std::int32_t selfCrossing = 0;
  for (Element* m = nominalFirst; m != nullptr; m = m->next) {
    const ComponentElemData& ce = m->cmpElem;
    Element* target = ce.target;
    LeadInRecord in = ce.leadIn;
    LeadOutRecord out = ce.leadOut;
    const bool profile = ce.role != kRoleHoleSet && target != nullptr && target->kind == kProfileKind;
    const bool open = profile && (target->profile.flags & kProfileOpen) != 0;
    LeadBuild leads = LeadBuild::None;
    if (profile && open) {
      // An open profile is offset to its kerf side from its start; without
      // a kerf side it is cut along itself.
      const int side = ce.role == kRoleOpenMajorPiece ? in.side * ce.sense : in.side;
      Element* offset = side != 0 ? OffsetOpen(design, target, h, side) : nullptr;
      if (offset != nullptr) {
        OrientProfileElements(offset, direction);
        target = offset;
        // The target is the offset profile by now, so entry and exit land on its ends and not on
        // the nominal ones.
        in.entry = in.pierce = target->profile.startPoint;
        out.exit = out.end = target->profile.last->pfElem.destination;
        if (ce.role == kRoleOpenMajorPiece) leads = LeadBuild::Piece;
      }
      perimeter += GetProfilePerimeter(target, 0);
    } else if (profile) {
      Element* offset = Offset(design, target, h, major);
      if (offset != nullptr) {
        // A major with pre-cut elements gets no leads here; they are built on its open pieces.
        if (ce.role != kRoleMajorWithPreCut) {
          // Has to run while target is still the nominal profile, since the point is moved from
          // that one to the offset.
          in.entry = MovedLeadPoint(target, offset, in.entry, major ? h : -h);
          leads = major ? LeadBuild::Major : LeadBuild::Minor;
        }
        OrientProfileElements(offset, direction);
        if (ce.role != kRoleMajorWithPreCut) selfCrossing |= ProfileSelfIntersects(offset);
        target = offset;
      }
      // The kerf set's area: the major's less the holes (line marking is
      // no hole); its length: every profile's.
      const double profileArea = std::fabs(GetProfileArea(target));
      if (major) {
        area = profileArea;
      } else if (ce.role != kRoleLineMarked) {
        // With an offset major of 102 by 52 and one hole of 8 by 8, the area is 5304 - 64 = 5240.
        area -= profileArea;
      }
      perimeter += GetProfilePerimeter(target, 0);
    }
    if (leads == LeadBuild::Major || leads == LeadBuild::Minor) {
      BuildLeadsAt(design, target, in, out, leads == LeadBuild::Major ? 1 : -1);
    } else if (leads == LeadBuild::Piece) {
      BuildPieceLeadIn(target, in, in.side * ce.sense);
    }
    // A member whose offset failed is added with its nominal profile, which both sets then share.
    Element* made = CreateComponentElement(design, component, target, ce.role, &in, &out);
    if (made != nullptr) {
      made->cmpElem.flagByte = ce.flagByte;
      made->cmpElem.sense = ce.sense;
    }
    major = false;
  }
  OtherSet& other = OtherGeometry(component);
  other.area = area;
  other.perimeter = perimeter;
  other.selfCrossing = selfCrossing;
  // The finished list becomes the kerf set, and the saved nominal list, count and box go back in
  // its place.
  c.kerfFirst = c.first;
  c.kerfLast = c.last;
  c.secondLowerLeft = c.lowerLeft;
  c.secondUpperRight = c.upperRight;
  c.first = nominalFirst;
  c.last = nominalLast;
  c.count = nominalCount;
  c.lowerLeft = low;
  c.upperRight = high;
  design.modified = modified;
  return 1;
}

// For a group the sets are built on the components placed directly in it. The result is 1 when all
// of them succeeded.
int BuildInstanceKerf(DesignDatabase& design, Element* instance, double h) {
  Element* definition = instance->nestElem.definition;
  if (definition == nullptr) return 0;
  if (definition->kind == kGroupKind) {
    int built = 1;
    for (Element* m = definition->group.first; m != nullptr; m = m->next) {
      if (IsComponentInstance(m)) built &= BuildComponentKerfSet(design, m, h);
    }
    return built;
  }
  return BuildComponentKerfSet(design, instance, h);
}

int BuildKerfGeometry(DesignDatabase& design) {
  if (KerfProgrammingActive(design) == 0) return 0;
  Element* nest = Nest(design);
  // The cut takes half its width on either side of the path, so a kerf of 3 moves the outlines by
  // 1.5.
  const double h = nest->nest.kerf / 2.0;
  // Without a noticeable kerf there is nothing to build, which counts as success.
  if (h > -kCoincidenceTolerance && h < kCoincidenceTolerance) return 1;
  for (Element* e = nest->nest.last; e != nullptr && e != nest->nest.first; e = e->prev) {
    if (e->kind == kNestElemKind) BuildInstanceKerf(design, e, h);
  }
  return 1;
}

namespace {

// Turns one instance to its kerf set (on) or its nominal geometry (off).
int SetInstanceKerf(DesignDatabase& design, Element* instance, bool on) {
  NestElemData& p = instance->nestElem;
  const std::int32_t wanted = on ? 1 : 0;
  if (p.geometrySet == wanted) return 1;
  const Element* component = p.definition;
  if (component == nullptr || (component->cmp.kerfFirst == nullptr && component->cmp.geometrySet == 0)) return 1;
  const bool own = (p.leadIn.type & 0xFF) != 0;
  const double h = Nest(design)->nest.kerf / 2.0;
  if (own && on) {
    // Stored before the leads are touched, so that these exact records can be put back.
    Memory().nominal[instance] = {p.leadIn, p.leadOut};
    // Moved across the nominal outline while it is shown at the
    // instance's orientation, then put on the kerf outline.
    RefreshInstance(instance);
    // This uses the nominal outline, so it must come before the set is changed and refreshed
    // below.
    const Point moved = MovedAcross(component->cmp.first->cmpElem.target, p.leadIn.entry, h);
    p.geometrySet = 1;
    RefreshInstance(instance);
    LeadInRecord in = p.leadIn;
    in.entry = OntoProfile(component->cmp.first->cmpElem.target, moved, h);
    // Copied before the lead-in is restored, so the lead-out is rebuilt from the record as it
    // stood.
    const LeadOutRecord out = p.leadOut;
    RestoreInstanceLeadIn(instance, design, in);
    RestoreInstanceLeadOut(instance, design, out);
  } else if (own) {
    p.geometrySet = 0;
    RefreshInstance(instance);
    // Without a stored pair the instance keeps its present leads.
    auto it = Memory().nominal.find(instance);
    if (it != Memory().nominal.end()) {
      p.leadIn = it->second.first;
      p.leadOut = it->second.second;
      Memory().nominal.erase(it);
    }
  } else {
    p.geometrySet = wanted;
    RefreshInstance(instance);
  }
  // The leads or outline have moved, so the moves between cuts are joined to the instance again.
  ReattachInterCutMoves(nullptr, design, instance);
  return 1;
}

int SetNestKerf(DesignDatabase& design, bool on) {
  Element* nest = Nest(design);
  for (Element* e = NextPlacedInstance(nest->nest.first); e != nullptr; e = NextPlacedInstance(e)) {
    if (IsComponentInstance(e)) {
      SetInstanceKerf(design, e, on);
    } else if (e->nestElem.definition != nullptr && e->nestElem.geometrySet != (on ? 1 : 0)) {
      // The members belong to the group's definition, which its placements share. For a second
      // placement they are switched already and return at once, while its own flag and moves are
      // still brought up to date.
      for (Element* m = e->nestElem.definition->group.first; m != nullptr; m = m->next) {
        if (IsComponentInstance(m)) SetInstanceKerf(design, m, on);
      }
      e->nestElem.geometrySet = on ? 1 : 0;
      ReattachInterCutMoves(nullptr, design, e);
    }
  }
  return 1;
}

}  // namespace

int ApplyKerfToInstance(DesignDatabase& design, Element* instance) { return SetInstanceKerf(design, instance, true); }
int RemoveKerfFromInstance(DesignDatabase& design, Element* instance) {
  return SetInstanceKerf(design, instance, false);
}

int ApplyKerfToNest(DesignDatabase& design) {
  // The nest's flag must be 1 before the call, so callers set it first. A result of 0 means that
  // nothing was done.
  if (KerfProgrammingActive(design) == 0 || Nest(design)->nest.kerfProgrammed != 1) return 0;
  return SetNestKerf(design, true);
}

int RemoveKerfFromNest(DesignDatabase& design) {
  // The counterpart of the test in ApplyKerfToNest: the flag must already be 0.
  if (KerfProgrammingActive(design) == 0 || Nest(design)->nest.kerfProgrammed != 0) return 0;
  return SetNestKerf(design, false);
}

void ApplyKerfState(DesignDatabase& design) {
  Element* nest = Nest(design);
  if (nest == nullptr) return;
  if (nest->nest.kerfProgrammed == 1) ApplyKerfToNest(design);
  if (nest->nest.kerfProgrammed == 0) RemoveKerfFromNest(design);
}

// Deletes the kerf sets of all components in the design. It does not turn instances back, so kerf
// has to be removed from the nest beforehand.
int FreeKerfGeometry(DesignDatabase& design) {
  if (KerfProgrammingActive(design) == 0) return 0;
  for (Element* c = design.first; c != nullptr; c = c->next) {
    if (c->kind != kComponentKind) continue;
    // Brings the nominal set back into the main list; otherwise the loop below would delete the
    // nominal members.
    if (c->cmp.geometrySet != 0) SwapComponentGeometry(design, c);
    while (Element* m = c->cmp.kerfFirst) {
      // The target and role are read before the release, after which the member can't be used.
      Element* target = m->cmpElem.target;
      const bool holeSet = m->cmpElem.role == kRoleHoleSet;
      ReleaseComponentElement(design, c, m, true);
      if (target == nullptr) continue;
      if (holeSet) {
        if (target->set.users > 0) --target->set.users;
      } else {
        if (target->profile.users > 0) --target->profile.users;
        // A profile goes when its last user is gone. One shared with the nominal set, because its
        // offset failed, still has a user and stays.
        if (target->profile.users == 0) DeleteProfile(design, target);
      }
    }
  }
  return 1;
}

// Expects the nest to hold the new size already and gets the old one as an argument. It takes the
// kerf off, frees the old sets and builds new ones; the instances stay nominal until kerf is
// applied again.
int ChangeNozzleSize(DesignDatabase& design, double oldSize) {
  Element* nest = Nest(design);
  if (nest == nullptr) return 0;
  const std::uint8_t addKerf = nest->nest.kerfProgrammed;
  const double newSize = nest->nest.kerf;
  // The flag and the old size are set for the length of the removal, which refuses to run while
  // the flag is 1. Both are put back before the result is tested, so an early return leaves the
  // nest as it came.
  nest->nest.kerfProgrammed = 0;
  nest->nest.kerf = oldSize;
  const int removed = RemoveKerfFromNest(design);
  nest->nest.kerfProgrammed = addKerf;
  nest->nest.kerf = newSize;
  if (removed == 0) return 0;
  // With an old size near zero no sets were built, so there are none to free.
  if (std::fabs(oldSize) >= kCoincidenceTolerance) FreeKerfGeometry(design);
  return BuildKerfGeometry(design);
}

// Takes the kerf off the nest for the lifetime of the object. A second pause inside the first
// finds the flag at 0 and does nothing, so the outer one turns the kerf back on.
NestKerfPause::NestKerfPause(DesignDatabase& design) : design_(design) {
  Element* nest = Nest(design);
  if (nest == nullptr || nest->nest.kerfProgrammed != 1) return;
  nest->nest.kerfProgrammed = 0;
  RemoveKerfFromNest(design);
  paused_ = true;
}

NestKerfPause::~NestKerfPause() {
  if (!paused_) return;
  // The nest is looked up again, since the current one may be gone by now. The design itself must
  // outlive the pause.
  Element* nest = Nest(design_);
  if (nest == nullptr) return;
  nest->nest.kerfProgrammed = 1;
  ApplyKerfToNest(design_);
}

}  // namespace korv
