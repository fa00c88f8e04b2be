/*
 * Builds a group's own cutting path from successive picks on one placed instance.
 * BeginEditGroupPath takes the starting state from the existing path, and EditGroupPathPick then
 * turns each pick into rapids, leads and cuts according to the current step and torch state. The
 * pen and the picks are in plate coordinates, segments are relative to the group's origin, and
 * profile points are relative to their member, so placement positions are added or subtracted
 * between the three. The path belongs to the definition, so a change shows on every instance of
 * the group.
 */
#include "nest/path/group_path_editor.h"

#include <cmath>
#include <vector>

#include "common/component/lead_geometry.h"
#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/component/process_leads.h"
#include "common/frame/pick/pick.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile/profile_pick.h"
#include "common/program/program_state.h"
#include "nest/path/group_definition.h"

namespace korv {

namespace {

constexpr std::uint8_t kLineSegment = 2;
constexpr std::uint8_t kArcSegment = 3;
constexpr double kFullTurn = 2.0 * PI;

// Compares each axis by itself, so the region is a square: an offset of t in both x and y still
// counts as the same point.
bool Within(const Point& a, const Point& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

Element* GroupOf(const Element* placed) {
  return placed != nullptr && IsGroupInstance(placed) ? placed->nestElem.definition : nullptr;
}

// The path has three sorts of segment: flag1 clear is a rapid, flag1 alone a cut, both flags a
// lead. A null segment is none of them, so an empty path can be tested without a check first.
bool IsRapid(const Element* s) { return s != nullptr && s->groupPath.flag1 == 0; }
bool IsLead(const Element* s) { return s != nullptr && s->groupPath.flag1 != 0 && s->groupPath.flag2 != 0; }
bool IsCut(const Element* s) { return s != nullptr && s->groupPath.flag1 != 0 && s->groupPath.flag2 == 0; }

// Gives none for anything but a component whose first element targets a profile, so members that
// are themselves groups cannot carry path points.
const Element* MajorProfileOf(const Element* member) {
  const Element* definition = member->nestElem.definition;
  if (definition == nullptr || definition->kind != kComponentKind || definition->cmp.first == nullptr) return nullptr;
  const Element* target = definition->cmp.first->cmpElem.target;
  return target != nullptr && target->kind == kProfileKind ? target : nullptr;
}

// A point of the group (relative to its origin) on a member's first
// profile: the member, the profile and the point relative to the member.
struct MemberPoint {
  Element* member = nullptr;
  const Element* profile = nullptr;
  Point local{};
};

// The member is refreshed before its position is subtracted. The snap then moves the local point
// onto the outline, so the result may differ from the pick by up to the tolerance. The output is
// written only on success.
bool FindMemberPoint(Element* group, const Point& inGroup, double tolerance, MemberPoint& out) {
  Point q = inGroup;
  Element* member = HitTestGroupMembers(group, q, tolerance, 0);
  if (member == nullptr || member->kind != kNestElemKind) return false;
  RefreshInstance(member);
  const Element* profile = MajorProfileOf(member);
  if (profile == nullptr) return false;
  Point local = inGroup - member->nestElem.position;
  if (pick::SnapToProfileElement(profile, local, tolerance) == nullptr) return false;
  out = {member, profile, local};
  return true;
}

bool IsArcElement(const Element* e) { return e->pfElem.base != nullptr && e->pfElem.base->kind == kCircleKind; }

// Start and end coincide both on a full circle and at a point that is just the start. The flag
// tells them apart: for radius 10 the length is about 62.83 when the whole element is meant and 0
// when measuring to a point.
double ArcLength(const Element* e, const Point& from, const Point& to, bool whole) {
  const CircleData& c = e->pfElem.base->circle;
  double sweep = NormaliseAngle(
      SweepAngle(DirectionAngle(c.centre, from), DirectionAngle(c.centre, to), e->pfElem.direction));
  if (whole && sweep < kDegenerateTolerance) sweep = kFullTurn;
  return c.radius * sweep;
}

double ElementLength(const Element* profile, const Element* e) {
  const Point a = ElementStartPoint(profile, e);
  const Point& b = e->pfElem.destination;
  return IsArcElement(e) ? ArcLength(e, a, b, true) : PointDistance(a, b);
}

// Stops at the profile's last element even if that one has a successor, so a list closed into a
// ring is not walked forever.
std::vector<const Element*> ProfileElements(const Element* profile) {
  std::vector<const Element*> out;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    out.push_back(e);
    if (e == profile->profile.last) break;
  }
  return out;
}

// Never 0, because the sign is multiplied into travel directions and a zero would leave no
// direction.
int OrientationSign(const Element* profile) {
  const int s = SignOf(profile->profile.area);
  return s == 0 ? 1 : s;
}

Element* AddSegment(DesignDatabase& design, Element* group, std::uint8_t type, const Point& start, const Point& end,
                    const Point& centre, bool feed, bool lead, int direction, int kerf) {
  Element* s = CreateGroupPathSegment(design, group);
  GroupPathData& d = s->groupPath;
  d.segmentType = type;
  d.start = start;
  d.end = end;
  d.centre = centre;
  d.flag1 = feed ? 1 : 0;
  d.flag2 = lead ? 1 : 0;
  d.dFlag = static_cast<std::int8_t>(direction);
  d.kFlag = static_cast<std::int8_t>(kerf);
  design.modified = 1;
  return s;
}

Element* AddRapid(DesignDatabase& design, Element* group, const Point& start, const Point& end) {
  return AddSegment(design, group, kLineSegment, start, end, {}, false, false, 1, 0);
}

// Start and end are the same point. The segment still has to exist, since EnterFromPath reads from
// the leads whether the torch is on or off.
Element* AddZeroLead(DesignDatabase& design, Element* group, const Point& at, int kerf) {
  return AddSegment(design, group, kLineSegment, at, at, {}, true, true, kerf, kerf);
}

// Does not touch the group's change and path flags; the callers set them once they know what is
// left.
void FreeSegment(DesignDatabase& design, Element* group, Element* segment) {
  GroupData& g = group->group;
  if (segment->prev != nullptr) segment->prev->next = segment->next;
  if (segment->next != nullptr) segment->next->prev = segment->prev;
  if (g.pathFirst == segment) g.pathFirst = segment->next;
  if (g.pathLast == segment) g.pathLast = segment->prev;
  segment->next = segment->prev = nullptr;
  FreeElementRecord(design, segment);
}

// Appends the piece of a profile element from `from` to `to` (relative to
// the member) as a cutting segment of the group.
void AddCutPiece(DesignDatabase& design, Element* group, const MemberPoint& m, const Element* e, const Point& from,
                 const Point& to, int travel, int kerf) {
  // Skips the empty piece that arises when the pen already stands on the end of an element.
  if (Within(from, to, kCoincidenceTolerance)) return;
  const Point at = m.member->nestElem.position;
  if (IsArcElement(e)) {
    // An arc followed from its end to its start turns the other way, hence the product with
    // travel. A line has no turning direction and gets 1.
    AddSegment(design, group, kArcSegment, from + at, to + at, e->pfElem.base->circle.centre + at, true,
               false, e->pfElem.direction * travel, kerf);
  } else {
    AddSegment(design, group, kLineSegment, from + at, to + at, {}, true, false, 1, kerf);
  }
}

// Follows the profile from the pen to the target on the side that the kerf fixes, appending one
// segment for each element passed. Returns 0 when the two points coincide or either is not on a
// member; the caller then leaves the pen where it is.
int CutAlongProfile(DesignDatabase& design, Element* placed, const Point& to, const Point& pen, int kerf) {
  if (Within(to, pen, kCoincidenceTolerance)) return 0;
  Element* group = GroupOf(placed);
  const Point origin = placed->nestElem.position;
  const Point penInGroup = pen - origin;
  const Point toInGroup = to - origin;
  MemberPoint a;
  MemberPoint b;
  if (!FindMemberPoint(group, penInGroup, kCoincidenceTolerance, a) ||
      !FindMemberPoint(group, toInGroup, kCoincidenceTolerance, b)) return 0;
  if (a.member != b.member) {
    // Across to another member: one straight feed line, only when the torch
    // is on at the pen.
    const Element* last = group->group.pathLast;
    if (last != nullptr && last->groupPath.flag1 != 0 &&
        Within(last->groupPath.end, penInGroup, kCoincidenceTolerance)) {
      AddSegment(design, group, kLineSegment, penInGroup, toInGroup, {}, true, false, 1, kerf);
    }
    return 1;
  }
  const Element* profile = a.profile;
  // Travel 1 follows the element list and -1 runs against it. A profile of positive area with kerf
  // side -1 gives -(1 * -1) = 1, so forwards; the same side on a profile of negative area goes
  // backwards.
  const int travel = -(OrientationSign(profile) * kerf);
  const std::vector<const Element*> elements = ProfileElements(profile);
  if (elements.empty()) return 0;
  // A lone circle has no element ends to walk between, so one arc from pen to target covers it.
  if (elements.size() == 1 && IsArcElement(elements[0])) {
    const Point at = a.member->nestElem.position;
    AddSegment(design, group, kArcSegment, penInGroup, toInGroup, elements[0]->pfElem.base->circle.centre + at,
               true, false, -kerf, kerf);
    return 1;
  }
  bool found = false;
  Point current = a.local;
  const std::size_t n = elements.size();
  // Up to one round may pass before the pen's element is found, and another to reach the target.
  // On four elements with pen and target both on element 1 and the target behind the pen, the walk
  // visits 1, 2, 3, 0 and 1 again. The bound of three rounds ends the loop in any case.
  for (std::size_t step = 0; step < 3 * n; ++step) {
    const std::size_t i = travel > 0 ? step % n : n - 1 - step % n;
    const Element* e = elements[i];
    bool onPenElement = false;
    if (!found) {
      if (!ElementSpanTest(a.local, e, profile, kCoincidenceTolerance)) continue;
      found = true;
      onPenElement = true;
      current = a.local;
    }
    // On the pen's own element the target may lie behind the pen. It is accepted there only when
    // the shorter way to it runs in the direction of travel; otherwise the cut goes round the
    // profile and meets it on the next visit.
    if (ElementSpanTest(b.local, e, profile, kCoincidenceTolerance) &&
        (!onPenElement || ShorterWayDirection(profile, current, b.local) == -kerf)) {
      AddCutPiece(design, group, a, e, current, b.local, travel, kerf);
      return 1;
    }
    const Point far = travel > 0 ? e->pfElem.destination : ElementStartPoint(profile, e);
    AddCutPiece(design, group, a, e, current, far, travel, kerf);
    current = far;
  }
  return found ? 1 : 0;
}

// The lead kind is the low byte of the type; the extension and low power bits are masked off for
// the choice.
void BuildLeadShape(const Element* element, const Element* profile, LeadInRecord& record) {
  const int kind = record.type & 0xFF;
  if (kind == kLeadInLine) {
    LeadInLinePoint(element, profile, record, 1, 1);
  } else if (kind == kLeadInArc || kind == kLeadInA180) {
    LeadInArcPoints(element, profile, record, 1, 1, kind == kLeadInA180);
  }
}

void MoveRecordBy(LeadInRecord& record, const Point& by) {
  record.entry = record.entry + by;
  record.pierce = record.pierce + by;
  record.arcCentre = record.arcCentre + by;
}

// The lead-in that meets the profile at the pen, turned towards `to`, in
// the group's frame. 0 when it cannot be built there.
int BuildGroupLeadIn(DesignDatabase& design, Element* placed, LeadInRecord& record, const Point& pen, const Point& to,
                     double tolerance) {
  record = LeadRecordsFromProcess(GetLeadSettings().process).in;
  Element* group = GroupOf(placed);
  const Point origin = placed->nestElem.position;
  MemberPoint m;
  if (!FindMemberPoint(group, pen - origin, tolerance, m)) return 0;
  Point target = to - origin - m.member->nestElem.position;
  if (pick::SnapToProfileElement(m.profile, target, tolerance) == nullptr) return 0;
  record.entry = m.local;
  record.side = static_cast<std::int8_t>(-ShorterWayDirection(m.profile, m.local, target));
  int corner = 0;
  Element* element =
      FindLeadElement(design, m.profile, record.entry, corner, -record.side, (record.type & kLeadInExtensionBit) != 0, 0,
                      kCoincidenceTolerance);
  if (element == nullptr) return 0;
  BuildLeadShape(element, m.profile, record);
  // The shape was built relative to the member; this brings entry, pierce and centre into the
  // group's frame together.
  MoveRecordBy(record, m.member->nestElem.position);
  return 1;
}

// The lead-out at the pen, in the same record form, from the lead-out
// settings.
int BuildGroupLeadOut(DesignDatabase& design, Element* placed, LeadInRecord& record, const Point& pen, int kerf,
                      double tolerance) {
  const LeadOutRecord out = LeadRecordsFromProcess(GetLeadSettings().process).out;
  record = {};
  int kind = kLeadOutNone;
  if (out.type == kLeadOutLine) kind = kLeadInLine;
  if (out.type == kLeadOutArc) kind = kLeadInArc;
  if (out.type == kLeadOutA180) kind = kLeadInA180;
  record.type = static_cast<std::uint16_t>(kind | (out.extension != 0 ? kLeadInExtensionBit : 0));
  if (kind != kLeadOutNone) {
    record.length = out.length;
    record.angle = out.angle;
  }
  Element* group = GroupOf(placed);
  const Point origin = placed->nestElem.position;
  MemberPoint m;
  if (!FindMemberPoint(group, pen - origin, tolerance, m)) return 0;
  record.entry = m.local;
  if (kind == kLeadOutNone) {
    // With no lead-out set, the record becomes a line of no length at the pen.
    record.type = static_cast<std::uint16_t>(kLeadInLine | (record.type & 0xFF00));
    record.pierce = record.entry;
  } else {
    record.side = static_cast<std::int8_t>(-kerf);
    int corner = 0;
    Element* element =
        FindLeadElement(design, m.profile, record.entry, corner, kerf, (record.type & kLeadInExtensionBit) != 0, 0,
                        kCoincidenceTolerance);
    if (element == nullptr) return 0;
    BuildLeadShape(element, m.profile, record);
  }
  MoveRecordBy(record, m.member->nestElem.position);
  return 1;
}

// Serves both leads, with from and to giving the direction. The low power flags come from the
// record's type, and a lead-out record is built without those bits.
Element* AddLeadSegment(DesignDatabase& design, Element* group, const LeadInRecord& r, const Point& from,
                        const Point& to, int kerf, int direction) {
  const bool line = (r.type & 0xFF) == kLeadInLine;
  Element* s = AddSegment(design, group, line ? kLineSegment : kArcSegment, from, to, line ? Point{} : r.arcCentre,
                          true, true, direction, kerf);
  s->groupPath.pierce = (r.type & kLeadInLowPowerPierceBit) != 0 ? 1 : 0;
  s->groupPath.lowPower = (r.type & kLeadInLowPowerCutBit) != 0 ? 1 : 0;
  return s;
}

// The editor's state taken from the path as it stands.
void EnterFromPath(GroupPathEditor& ed) {
  const Element* group = GroupOf(ed.placed);
  ed.pierceAtPen = false;
  const Element* last = group != nullptr ? group->group.pathLast : nullptr;
  if (last == nullptr) {
    ed.step = kPathFirstLeadIn;
    ed.torch = kTorchStart;
    return;
  }
  ed.pen = last->groupPath.end + ed.placed->nestElem.position;
  if (IsRapid(last)) {
    ed.step = kPathNodeOrLeadIn;
    ed.torch = kTorchOff;
  } else if (IsLead(last) && (last->prev == nullptr || IsRapid(last->prev))) {
    ed.step = kPathNextCut;
    ed.torch = kTorchOn;
    ed.kerfSide = last->groupPath.kFlag;
  } else if (IsLead(last)) {
    ed.step = kPathNodeOrLeadIn;
    ed.torch = kTorchOff;
  } else {
    ed.step = kPathNextCut;
    ed.torch = kTorchOn;
    ed.kerfSide = last->groupPath.kFlag;
  }
}

// Three cases: a repeated pick at the pen, the continuation of a running cut, and the start of a
// new one with its lead-in.
void PickOnGroupAtNextCut(DesignDatabase& design, GroupPathEditor& ed, const Point& p, double tolerance) {
  Element* group = GroupOf(ed.placed);
  const Point origin = ed.placed->nestElem.position;
  Element* last = group->group.pathLast;
  // Picking the pen's point again with the torch on ends the cut there without a lead-out shape.
  // With the torch off it asks for a pierce right on the profile: the rapid is added now, so the
  // next pick adds only the zero lead and no second rapid.
  if (Within(p, ed.pen, kCoincidenceTolerance)) {
    if (ed.torch == kTorchOn) {
      AddZeroLead(design, group, p - origin, ed.kerfSide);
      ed.step = kPathNodeOrLeadIn;
      ed.torch = kTorchOff;
    } else {
      if (last != nullptr) AddRapid(design, group, last->groupPath.end, p - origin);
      ed.pierceAtPen = true;
      ed.torch = kTorchOn;
    }
    return;
  }
  // A running cut keeps its kerf side, so it goes on in the same direction even when the other way
  // to the new point would be shorter.
  if (IsCut(last)) {
    if (CutAlongProfile(design, ed.placed, p, ed.pen, ed.kerfSide) != 0) {
      ed.pen = p;
      ed.torch = kTorchOn;
    }
    return;
  }
  LeadInRecord lead{};
  if (BuildGroupLeadIn(design, ed.placed, lead, ed.pen, p, tolerance) != 0) {
    // The side found for the lead must be stored before the cut below, which takes its direction
    // from it.
    ed.kerfSide = lead.side;
    const Point penInGroup = ed.pen - origin;
    if (ed.pierceAtPen) {
      ed.pierceAtPen = false;
      Element* s = AddZeroLead(design, group, penInGroup, lead.side);
      s->groupPath.pierce = (lead.type & kLeadInLowPowerPierceBit) != 0 ? 1 : 0;
      s->groupPath.lowPower = (lead.type & kLeadInLowPowerCutBit) != 0 ? 1 : 0;
    } else {
      // The first lead-in of a path has nothing before it and so gets no rapid.
      if (last != nullptr) AddRapid(design, group, last->groupPath.end, lead.pierce);
      AddLeadSegment(design, group, lead, lead.pierce, penInGroup, lead.side, lead.side);
    }
  }
  if (CutAlongProfile(design, ed.placed, p, ed.pen, ed.kerfSide) != 0) {
    ed.pen = p;
    ed.torch = kTorchOn;
  }
}

void LeadOutAtPen(DesignDatabase& design, GroupPathEditor& ed, const Point& p, double tolerance) {
  Element* group = GroupOf(ed.placed);
  const Point origin = ed.placed->nestElem.position;
  const Point penInGroup = ed.pen - origin;
  if ((GetLeadSettings().process.leadOutType & 0xFF) != kLeadOutNone) {
    LeadInRecord out{};
    if (BuildGroupLeadOut(design, ed.placed, out, ed.pen, ed.kerfSide, tolerance) == 0) return;
    // The record's side was set to the negative of the kerf side, so negating it again keeps the
    // lead-out on the side of the cut: kerf side 1 is stored as -1 and written as 1.
    AddLeadSegment(design, group, out, penInGroup, out.pierce, -out.side, -out.side);
  } else {
    AddZeroLead(design, group, penInGroup, ed.kerfSide);
  }
  ed.step = kPathNodeOrLeadIn;
  ed.torch = kTorchOff;
  // The picked point becomes the pen but not a path point; the next rapid starts from the end of
  // the last segment.
  ed.pen = p;
}

// The placed group is still on the plate (a command may have deleted it
// while the editor was current).
bool StillPlaced(const DesignDatabase& design, const Element* placed) {
  if (placed == nullptr || design.container == nullptr) return false;
  for (const Element* e = design.container->nest.first; e != nullptr; e = e->next) {
    if (e == placed) return GroupOf(placed) != nullptr;
  }
  return false;
}

}  // namespace

GroupPathEditor& PathEditor() { return ProgramMember<GroupPathEditor>(); }

// Measured from the start of the first element in list order. On a square of side 10, the middle
// of the second side gives 15. A point on no element gives the whole perimeter.
double ProfileLengthToPoint(const Element* profile, const Point& point) {
  double length = 0.0;
  for (const Element* e : ProfileElements(profile)) {
    if (ElementSpanTest(point, e, profile, kCoincidenceTolerance)) {
      const Point start = ElementStartPoint(profile, e);
      return length + (IsArcElement(e) ? ArcLength(e, start, point, false) : PointDistance(start, point));
    }
    length += ElementLength(profile, e);
  }
  return length;
}

// The result is the profile's orientation sign for the way along the element list and its negative
// for the way against it. On a square of side 10 with positive area, from 5 to 35 is 30 forwards
// but 40 - 30 = 10 backwards, so the result is -1. When both ways are equal, the one that does not
// pass the profile's start wins.
int ShorterWayDirection(const Element* profile, const Point& a, const Point& b) {
  const int s = OrientationSign(profile);
  const double la = ProfileLengthToPoint(profile, a);
  const double lb = ProfileLengthToPoint(profile, b);
  double perimeter = 0.0;
  for (const Element* e : ProfileElements(profile)) perimeter += ElementLength(profile, e);
  const double d = std::fabs(lb - la);
  int result = lb >= la ? s : -s;
  if (perimeter - d < d) result = -result;
  return result;
}

// The erase call has to come before the path changes and the drawing call after it. The second
// also updates the moves next to each instance, and does so even without a drawing target.
void RedrawGroupInstances(DrawSink* dc, DesignDatabase& design, Element* placed, bool erase) {
  const Element* group = GroupOf(placed);
  if (group == nullptr || design.container == nullptr) return;
  for (Element* e = design.container->nest.first; e != nullptr; e = e->next) {
    if (e->kind != kNestElemKind || e->nestElem.definition != group) continue;
    if (erase) {
      if (dc != nullptr) dc->DrawElement(design, *e, dc->ErasePen());
    } else {
      Sequence().UpdateAdjacentMoves(dc, design, e);
      if (dc != nullptr) dc->DrawElement(design, *e, kPenByState);
    }
  }
}

int BeginEditGroupPath(DrawSink* /*dc*/, DesignDatabase& /*design*/, Element* placed) {
  GroupPathEditor& ed = PathEditor();
  // The state is cleared before the check, so a failed start leaves no placed group and later
  // picks do nothing.
  ed = {};
  if (GroupOf(placed) == nullptr) return kPathFirstLeadIn;
  RefreshInstance(placed);
  ed.placed = placed;
  EnterFromPath(ed);
  return ed.step;
}

void EndEditGroupPath() { PathEditor() = {}; }

int EditGroupPathPick(DrawSink* dc, DesignDatabase& design, const Point& pick, double tolerance) {
  GroupPathEditor& ed = PathEditor();
  if (!StillPlaced(design, ed.placed)) return ed.step;
  Element* group = GroupOf(ed.placed);
  Point at = pick;
  Element* found = HitTestComponentMembers(design, design.container, at, tolerance, 0);
  // A pick on another entity is ignored, while one on empty plate is a point off the group and can
  // end a cut or add a rapid.
  if (found != nullptr && found != ed.placed) return ed.step;
  const bool onGroup = found == ed.placed;
  Point point = pick;
  if (onGroup) {
    // Only a pick on a placed member counts; it is taken onto the member's
    // outline, so that the path's points lie on the profiles they follow.
    MemberPoint m;
    if (!FindMemberPoint(group, pick - ed.placed->nestElem.position, tolerance, m)) return ed.step;
    point = m.local + m.member->nestElem.position + ed.placed->nestElem.position;
  }
  if (group->group.pathFirst == nullptr) RedrawGroupInstances(dc, design, ed.placed, true);
  const Point origin = ed.placed->nestElem.position;
  switch (ed.step) {
    case kPathFirstLeadIn:
      // The first pick on a member only sets the pen. No segment is added yet, because the lead-in
      // needs the next pick to know its direction.
      if (onGroup) {
        ed.pen = point;
        ed.step = kPathNextCut;
        ed.torch = kTorchOff;
      }
      break;
    case kPathNodeOrLeadIn:
      if (onGroup) {
        ed.pen = point;
        ed.step = kPathNextCut;
        ed.torch = kTorchOff;
      } else if (group->group.pathLast != nullptr) {
        // Picks on empty plate chain rapids from the end of the path, which lets the torch be led
        // round obstacles before the next lead-in.
        AddRapid(design, group, group->group.pathLast->groupPath.end, point - origin);
        ed.pen = point;
      }
      break;
    default:
      if (onGroup) {
        PickOnGroupAtNextCut(design, ed, point, tolerance);
      } else if (ed.torch == kTorchOn) {
        LeadOutAtPen(design, ed, point, tolerance);
      }
      break;
  }
  RedrawGroupInstances(dc, design, ed.placed, false);
  return ed.step;
}

// Takes back one segment, and with the first cut also what led to it. Rapid, lead, cut disappears
// whole, while rapid, lead, cut, cut loses only its last cut.
void RemoveLastPathSegment(DrawSink* dc, DesignDatabase& design) {
  GroupPathEditor& ed = PathEditor();
  if (!StillPlaced(design, ed.placed)) return;
  Element* group = GroupOf(ed.placed);
  if (group->group.pathLast == nullptr) return;
  RedrawGroupInstances(dc, design, ed.placed, true);
  FreeSegment(design, group, group->group.pathLast);
  Element* last = group->group.pathLast;
  // A lead-in is not left without its cut; a lead-out after a cut stays.
  if (IsLead(last) && last->prev == nullptr) {
    FreeSegment(design, group, last);
  } else if (IsLead(last) && IsRapid(last->prev)) {
    // The rapid is remembered first, since freeing the lead clears its links.
    Element* rapid = last->prev;
    FreeSegment(design, group, last);
    FreeSegment(design, group, rapid);
  }
  group->group.flagM = 1;
  if (group->group.pathFirst == nullptr) group->group.flagC = 0;
  design.modified = 1;
  RedrawGroupInstances(dc, design, ed.placed, false);
  // Pen, step, torch and kerf side are read anew from the shortened path, so the next pick
  // continues from its end.
  EnterFromPath(ed);
}

// Works on the placed group passed in, whether or not it is the one being edited.
void DeleteGroupPath(DrawSink* dc, DesignDatabase& design, Element* placed) {
  Element* group = GroupOf(placed);
  if (group == nullptr) return;
  RedrawGroupInstances(dc, design, placed, true);
  while (group->group.pathLast != nullptr) FreeSegment(design, group, group->group.pathLast);
  group->group.pathFirst = nullptr;
  group->group.flagC = 0;
  group->group.flagM = 1;
  design.modified = 1;
  RedrawGroupInstances(dc, design, placed, false);
}

}  // namespace korv
