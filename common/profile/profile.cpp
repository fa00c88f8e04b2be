/*
 * Builds and edits profiles: doubly linked chains of elements that run along base lines, circles
 * or points of the drawing. An element holds its destination but no start; ElementStartPoint reads
 * that from the neighbour before it, so moving one corner changes two elements.
 * JoinElementToProfile grows the chain through AddProfileElement, and CloseProfile or
 * CompleteOpenProfile then sets the flags and measures. A fixed end is an element on a point base,
 * and while only one end is fixed it is kept first in the chain. Box, joints, count and flags are
 * stored beside the chain, so code that changes the chain must bring them up to date as well.
 */
#include "common/profile/profile.h"

#include <cmath>
#include <vector>

#include "common/geom/intersect.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/empty_box.h"
#include "common/model/widen_box.h"
#include "common/profile/profile_area.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_options.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

// Does nothing when the design has no program or the program no status line, so the editing
// functions also run without a window.
void ShowStatusError(DesignDatabase& design, int stringId) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->ShowError(stringId);
  }
}

void ShowStatusPrompt(DesignDatabase& design, int stringId) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->ShowPrompt(stringId);
  }
}

namespace {

// A null dc means no drawing, which lets callers change profiles silently, as ReverseProfile does
// when it completes a profile again.
void Draw(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr && element != nullptr) dc->DrawElement(design, *element, kPenByState);
}

void Erase(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr && element != nullptr) dc->DrawElement(design, *element, dc->ErasePen());
}

// An element on a point base marks a fixed end of an open profile; the functions that fix and free
// ends tell the two states apart by this test.
bool OnPoint(const Element* element) {
  return element != nullptr && element->pfElem.base != nullptr &&
         element->pfElem.base->kind == kPointKind;
}

bool OnCircle(const Element* element) {
  return element != nullptr && element->pfElem.base != nullptr &&
         element->pfElem.base->kind == kCircleKind;
}

// Adds the axis extremes of an arc element that lie on its span.
void GrowByArc(Point& ll, Point& ur, const CircleData& c, const Point& from, const Point& to, int direction) {
  // Example: an arc of radius 10 about (0, 0) from 45 to 135 degrees, direction 1, sweeps 90. The
  // quarter at 90 lies 45 along it and adds (0, 10); the quarter at 0 lies 315 along it and is
  // skipped.
  double a1 = DirectionAngle(c.centre, from);
  double a2 = DirectionAngle(c.centre, to);
  // Ends that coincide mean a full circle; the angle between them alone would come out near zero
  // and lose the extremes.
  double sweep = PointsCoincide(from, to, kCoincidenceTolerance) ? TWO_PI : SweepAngle(a1, a2, direction);
  for (int q = 0; q < 4; ++q) {
    double a = q * PI * 0.5;
    double along = SweepAngle(a1, a, direction);
    if (along <= sweep) {
      WidenBox(ll, ur, {c.centre.x + c.radius * std::cos(a), c.centre.y + c.radius * std::sin(a)});
    }
  }
}

}  // namespace

// Works both ways: with the option off, a base that was hidden is shown again.
void HideBaseAsOption(Element* element) {
  if (element == nullptr || element->pfElem.base == nullptr) return;
  element->pfElem.base->hidden = GetProfileOptions().eraseConstructionLines != 0 ? 1 : 0;
}

// The new profile has no elements yet and carries the empty box, the same value UpdateProfileBox
// gives for an empty chain.
Element* CreateProfile(DesignDatabase& design) {
  Element* profile = AppendElement(design, kProfileKind);
  profile->profile.lowerLeft = kEmptyBoxLowerLeft;
  profile->profile.upperRight = kEmptyBoxUpperRight;
  return profile;
}

// The first element has no neighbour before it. In a closed profile it starts where the last one
// ends; in an open or unfinished one it starts at startPoint. The result therefore depends on the
// flags, so they must be right before this is called.
Point ElementStartPoint(const Element* profile, const Element* element) {
  if (element->prev != nullptr) return element->prev->pfElem.destination;
  const ProfileData& p = profile->profile;
  bool closed = (p.flags & kProfileComplete) != 0 && (p.flags & kProfileOpen) == 0;
  if (closed && p.last != nullptr) return p.last->pfElem.destination;
  return p.startPoint;
}

// Appends an element on `base` running from `start` to `end`. On a chain that already has
// elements, `start` also becomes the old tail's destination, so the two stay joined. The direction
// is set to 1 as a preset; callers that need the real one work it out afterwards.
Element* AddProfileElement(DesignDatabase& design, Element* profile, Element* base, const Point& start,
                           const Point& end, std::uint8_t kind, std::uint32_t preCut) {
  Element* element = AllocateElement(design, kind);
  ProfileElemData& pe = element->pfElem;
  pe.base = base;
  pe.direction = 1;
  pe.destination = end;
  pe.preCut = preCut;
  ProfileData& p = profile->profile;
  if (p.first == nullptr) {
    p.first = element;
    p.last = element;
    p.startPoint = start;
    p.lowerLeft = start;
    p.upperRight = start;
    p.count = 1;
  } else {
    p.last->pfElem.destination = start;
    p.last->next = element;
    element->prev = p.last;
    p.last = element;
    ++p.count;
    // Only later elements hide their base here. The first base stays visible until CloseProfile or
    // CompleteOpenProfile hides it.
    HideBaseAsOption(element);
  }
  // Counts this element as a user of the base, so a base shared by two elements is counted twice.
  if (base != nullptr) ++base->useCount;
  return element;
}

// Tells whether the run from `start` to the element's destination goes with its base (1) or
// against it (-1). Without a line or circle base the answer is 1.
int ElementDirectionFrom(const Point& start, const Element* element) {
  const Element* base = element->pfElem.base;
  const Point& end = element->pfElem.destination;
  if (base == nullptr) return 1;
  if (base->kind == kCircleKind) {
    double a1 = DirectionAngle(base->circle.centre, start);
    double a2 = DirectionAngle(base->circle.centre, end);
    // Picks the shorter way round: from 0 to 90 degrees gives 1, from 0 to 270 gives -1. An arc
    // meant to run the long way must not be passed through here, which is why several callers
    // leave out circles.
    return SweepAngle(a1, a2, 1) < PI ? 1 : -1;
  }
  if (base->kind != kLineKind) return 1;
  double c = base->line.cos;
  double s = base->line.sin;
  int sx = SignOf(end.x - start.x);
  int sy = SignOf(end.y - start.y);
  // On a vertical or horizontal line one component of the line's direction is practically zero and
  // its sign is noise, so only the other is compared. Otherwise both must agree: with cos 0.6 and
  // sin 0.8, going from (0, 0) to (3, 4) gives 1 and coming back gives -1.
  if (std::fabs(c) < kParallelTolerance) return sy == SignOf(s) ? 1 : -1;
  if (std::fabs(s) < kParallelTolerance) return sx == SignOf(c) ? 1 : -1;
  return sx == SignOf(c) && sy == SignOf(s) ? 1 : -1;
}

void UpdateProfileBox(Element* profile) {
  ProfileData& p = profile->profile;
  Point ll = kEmptyBoxLowerLeft;
  Point ur = kEmptyBoxUpperRight;
  // A lone circle element takes the whole circle's extents, even while its start and destination
  // are still only the picked point.
  if (p.count == 1 && OnCircle(p.first)) {
    const CircleData& c = p.first->pfElem.base->circle;
    p.lowerLeft = {c.centre.x - c.radius, c.centre.y - c.radius};
    p.upperRight = {c.centre.x + c.radius, c.centre.y + c.radius};
    return;
  }
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    Point from = ElementStartPoint(profile, e);
    WidenBox(ll, ur, from);
    WidenBox(ll, ur, e->pfElem.destination);
    if (OnCircle(e)) {
      GrowByArc(ll, ur, e->pfElem.base->circle, from, e->pfElem.destination, e->pfElem.direction);
    }
  }
  p.lowerLeft = ll;
  p.upperRight = ur;
}

// The box is refreshed for any profile, but area and perimeter only once it is complete; an open
// one has area 0.
void RecomputeProfileMeasures(Element* profile) {
  ProfileData& p = profile->profile;
  UpdateProfileBox(profile);
  if ((p.flags & kProfileComplete) == 0) return;
  p.area = (p.flags & kProfileOpen) != 0 ? 0.0 : GetProfileArea(profile);
  p.perimeter = GetProfilePerimeter(profile, 0);
}

// Adds the picked element to an unfinished profile. The first one gets `point` as both start and
// end, since no corner is known yet. Later ones are crossed with the tail's base; the crossing
// becomes the corner, and `point` is the new tail's provisional end until the next join or the
// closing moves it.
Element* JoinElementToProfile(DrawSink* dc, DesignDatabase& design, Element* profile, Element* element,
                              Point& point, bool setDirections) {
  ProfileData& p = profile->profile;
  if (p.first == nullptr) {
    Element* added = AddProfileElement(design, profile, element, point, point, kProfileElemKind, 0);
    Draw(dc, design, element);
    UpdateProfileBox(profile);
    design.modified = 1;
    return added;
  }
  Element* oldTail = p.last;
  Point x = point;
  // x goes in as the pick and comes back as the corner. Without a crossing the function returns
  // before anything has changed.
  if (IntersectElements(element, oldTail->pfElem.base, x) == kCrossNone) return nullptr;
  if (dc != nullptr && GetProfileOptions().eraseConstructionLines != 0 && oldTail != p.first) {
    Erase(dc, design, oldTail->pfElem.base);
  }
  Element* added = AddProfileElement(design, profile, element, x, point, kProfileElemKind, 0);
  // The old tail's end has just moved to the corner, so its direction is worked out again. The
  // first element is left out because its real start is not settled, and arcs because the shorter
  // way round may not be the one chosen.
  if (oldTail->prev != nullptr && !OnCircle(oldTail)) {
    oldTail->pfElem.direction =
        static_cast<std::int8_t>(ElementDirectionFrom(oldTail->prev->pfElem.destination, oldTail));
  }
  if (setDirections) {
    added->pfElem.direction = static_cast<std::int8_t>(ElementDirectionFrom(x, added));
    if (p.count == 2) {
      p.firstJoint = x;
      p.first->pfElem.direction = static_cast<std::int8_t>(ElementDirectionFrom(p.startPoint, p.first));
    }
  }
  p.lastJoint = x;
  UpdateProfileBox(profile);
  Draw(dc, design, profile);
  design.modified = 1;
  return added;
}

// The same line run the other way has cos, sin and d all negated, so (1, 0, 5) and (-1, 0, -5)
// coincide while (1, 0, 5) and (-1, 0, 5) do not.
int LinesCoincide(const Element* line1, const Element* line2) {
  if (line1 == nullptr || line2 == nullptr || line1->kind != kLineKind || line2->kind != kLineKind) return 0;
  const LineData& a = line1->line;
  const LineData& b = line2->line;
  bool same = std::fabs(a.cos - b.cos) < kParallelTolerance && std::fabs(a.sin - b.sin) < kParallelTolerance;
  bool opposite = std::fabs(a.cos + b.cos) < kParallelTolerance && std::fabs(a.sin + b.sin) < kParallelTolerance;
  if (same) return std::fabs(a.d - b.d) < kCoincidenceTolerance ? 1 : 0;
  if (opposite) return std::fabs(a.d + b.d) < kCoincidenceTolerance ? 1 : 0;
  return 0;
}

// `tolerance` applies to the radii only; the centres must agree within the fixed coincidence
// tolerance.
int CirclesCoincide(const Element* circle1, const Element* circle2, double tolerance) {
  if (circle1 == nullptr || circle2 == nullptr || circle1->kind != kCircleKind ||
      circle2->kind != kCircleKind) {
    return 0;
  }
  const CircleData& a = circle1->circle;
  const CircleData& b = circle2->circle;
  return std::fabs(a.radius - b.radius) < tolerance &&
                 PointsCoincide(a.centre, b.centre, kCoincidenceTolerance)
             ? 1
             : 0;
}

// Closes the chain where the first and last bases cross, `reference` being the starting value for
// that crossing. If they do not cross, they must be the same line or circle; otherwise it returns
// 0 and the profile is unchanged.
int CloseProfile(DrawSink* dc, DesignDatabase& design, Element* profile, const Point* reference,
                 double tolerance) {
  ProfileData& p = profile->profile;
  if (p.first == nullptr) return 0;
  Element* firstBase = p.first->pfElem.base;
  Element* lastBase = p.last->pfElem.base;
  Point x = reference != nullptr ? *reference : Point{0.0, 0.0};
  if (IntersectElements(firstBase, lastBase, x) != kCrossNone) {
    p.last->pfElem.destination = x;
    p.startPoint = x;
  } else {
    // A single line always coincides with itself, so lines count only from two elements on; a
    // single circle may close on itself.
    bool coincide = (p.count >= 2 && LinesCoincide(firstBase, lastBase) != 0) ||
                    CirclesCoincide(firstBase, lastBase, tolerance) != 0;
    if (!coincide) return 0;
    // Example: picking bottom, right, top, left and bottom again gives five elements, the first
    // and last on one line. The fifth is dropped and the profile starts and ends at the corner
    // where left ends.
    if (p.count > 1 && p.last->pfElem.fileWord == 0) {
      // The first element takes over the shared line or circle.
      Element* last = p.last;
      last->pfElem.destination = last->prev->pfElem.destination;
      ReleaseProfileElement(design, profile, last, false);
      if (GetProfileOptions().eraseConstructionLines != 0) firstBase->hidden = 1;
    }
    p.startPoint = p.last->pfElem.destination;
  }
  // Must come before the measures: RecomputeProfileMeasures skips area and perimeter without the
  // complete flag, and ElementStartPoint needs it to see the profile as closed.
  p.flags = kProfileComplete;
  if (!OnCircle(p.first) || p.count > 1) {
    if (!OnCircle(p.first)) {
      p.first->pfElem.direction =
          static_cast<std::int8_t>(ElementDirectionFrom(p.last->pfElem.destination, p.first));
    }
  }
  if (GetProfileOptions().eraseConstructionLines != 0) {
    p.first->pfElem.base->hidden = 1;
    p.last->pfElem.base->hidden = 1;
  }
  RecomputeProfileMeasures(profile);
  Draw(dc, design, profile);
  design.modified = 1;
  return 1;
}

// Finishes the profile as open, with its tail ending at `end`. When the tail is a fixed end point,
// the element before it is the last real one, so that base is hidden too.
int CompleteOpenProfile(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& end) {
  ProfileData& p = profile->profile;
  if (p.last == nullptr) return 0;
  p.flags = kProfileComplete | kProfileOpen;
  p.last->pfElem.destination = end;
  if (GetProfileOptions().eraseConstructionLines != 0) {
    p.first->pfElem.base->hidden = 1;
    p.last->pfElem.base->hidden = 1;
    if (p.last->prev != nullptr) p.last->prev->pfElem.base->hidden = 1;
  }
  UpdateProfileBox(profile);
  p.area = 0.0;
  p.perimeter = GetProfilePerimeter(profile, 0);
  Draw(dc, design, profile);
  design.modified = 1;
  return 1;
}

// Takes back the last element and returns 1, or returns 0 when the profile itself is gone. An open
// profile of two elements is dissolved as well, because its fixed start point and one element
// leave nothing to go on with.
int RetraceProfile(DrawSink* dc, DesignDatabase& design, Element* profile) {
  ProfileData& p = profile->profile;
  bool open = (p.flags & kProfileOpen) != 0;
  if (p.count <= 1 || (open && p.count <= 2)) {
    RemoveFromActiveSet(nullptr, design, profile);
    Erase(dc, design, profile);
    // The bases are collected first, since the chain that leads to them does not outlive
    // DissolveProfile.
    std::vector<Element*> bases;
    for (Element* e = p.first; e != nullptr; e = e->next) bases.push_back(e->pfElem.base);
    DissolveProfile(design, profile);
    for (Element* b : bases) Draw(dc, design, b);
    return 0;
  }
  Erase(dc, design, profile);
  Element* last = p.last;
  Element* base = last->pfElem.base;
  ReleaseProfileElement(design, profile, last, false);
  Draw(dc, design, base);
  if (p.count > 1) {
    Element* tail = p.last;
    Point start = ElementStartPoint(profile, tail);
    // The corner went with the removed element, so the new tail gets a provisional end halfway: a
    // line from (0, 0) to (10, 0) now ends at (5, 0).
    MidPoint(tail->pfElem.destination, start, tail->pfElem.destination);
    p.lastJoint = start;
  }
  // Clearing the complete flag before the box update makes the first element start at startPoint
  // again instead of at the tail's provisional end.
  p.flags = open ? kProfileOpen : 0;
  p.area = 0.0;
  UpdateProfileBox(profile);
  Draw(dc, design, profile);
  design.modified = 1;
  return 1;
}

// Turns the chain round by rebuilding it from its tail. Closed profiles are never reversed, and
// complete open ones only with `force`.
void ReverseProfile(DesignDatabase& design, Element* profile, bool force) {
  ProfileData& p = profile->profile;
  bool complete = (p.flags & kProfileComplete) != 0;
  if (complete && !(force && p.flags == (kProfileComplete | kProfileOpen))) return;
  if (p.first == nullptr) return;

  struct Piece {
    Element* base;
    std::uint8_t kind;
    std::int8_t direction;
    double cornerSize;
    Point from;
    Point to;
  };
  std::vector<Piece> pieces;
  // Copies everything while the chain is whole, as ElementStartPoint needs the neighbours. Start
  // (0, 0) with destinations (5, 0) and (5, 3) gives the pieces (5, 3) to (5, 0) and (5, 0) to (0,
  // 0).
  for (Element* e = p.last; e != nullptr; e = e->prev) {
    pieces.push_back({e->pfElem.base, e->kind, e->pfElem.direction, e->pfElem.cornerSize,
                      e->pfElem.destination, ElementStartPoint(profile, e)});
  }
  Point formerEnd = p.last->pfElem.destination;
  Point firstJoint = p.firstJoint;
  Point lastJoint = p.lastJoint;
  std::uint8_t flags = p.flags;
  double area = p.area;
  double perimeter = p.perimeter;
  // The old chain goes first; the bases stay in the drawing.
  while (p.first != nullptr) ReleaseProfileElement(design, profile, p.first, false);
  p.flags = 0;
  for (const Piece& piece : pieces) {
    Element* e = AddProfileElement(design, profile, piece.base, piece.from, piece.to, piece.kind, 0);
    e->pfElem.direction = static_cast<std::int8_t>(-piece.direction);
    // AddProfileElement does not carry a corner size over, so chamfers get theirs back here.
    if (piece.kind == kChamferElemKind || piece.kind == kChamferElem2Kind) {
      e->pfElem.cornerSize = piece.cornerSize;
    }
  }
  p.startPoint = formerEnd;
  p.firstJoint = lastJoint;
  p.lastJoint = firstJoint;
  p.flags = flags;
  // The area is signed by the sense of the run, so it changes sign while the perimeter stays.
  p.area = -area;
  p.perimeter = perimeter;
  // The end bases show again; a fixed start point stays hidden.
  p.last->pfElem.base->hidden = 0;
  p.first->pfElem.base->hidden = OnPoint(p.first) ? 1 : 0;
  UpdateProfileBox(profile);
  if (complete) {
    p.flags = 0;
    CompleteOpenProfile(nullptr, design, profile, p.last->pfElem.destination);
  }
  design.modified = 1;
}

// Moves the elements of `other` to the end of `profile` and releases `other`, which the caller
// must not use after a return of 1. Without a crossing both profiles stay as they were.
int JoinProfiles(DesignDatabase& design, Element* profile, Element* other) {
  ProfileData& p = profile->profile;
  ProfileData& r = other->profile;
  if (p.last == nullptr || r.first == nullptr) return 0;
  Point x = p.last->pfElem.destination;
  if (IntersectElements(p.last->pfElem.base, r.first->pfElem.base, x) == kCrossNone) {
    ShowStatusError(design, kErrorNoIntersection);
    return 0;
  }
  p.last->pfElem.destination = x;
  p.last->next = r.first;
  r.first->prev = p.last;
  p.last = r.last;
  p.lastJoint = r.lastJoint;
  p.count += r.count;
  // The emptied profile no longer refers to the moved elements when it is released; they now
  // belong to `profile`.
  r.first = nullptr;
  r.last = nullptr;
  r.count = 0;
  ReleaseElement(design, other);
  UpdateProfileBox(profile);
  design.modified = 1;
  return 1;
}

// Fixes one end of an unfinished profile with a point element. The first call appends the point
// and reverses the chain, so the fixed end comes first and the free end is the tail again; the
// second call fixes that tail and completes the profile.
int FixProfileEndPoint(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& pick,
                       double pickTolerance) {
  if (profile == nullptr || profile->kind != kProfileKind) return 0;
  ProfileData& p = profile->profile;
  if ((p.flags & kProfileComplete) != 0 || p.first == nullptr) return 0;
  bool startFixed = OnPoint(p.first);
  if (startFixed && p.count < 2) return 0;
  if (startFixed) {
    Point onStart = pick;
    // A pick on the fixed start point is refused, as one point cannot be both ends.
    if (ProjectPointOnElement(p.first->pfElem.base, onStart, pickTolerance) != 0) {
      ShowStatusError(design, kErrStartAsEnd);
      return 0;
    }
  }
  Point projection = pick;
  if (ProjectPointOnElement(p.last->pfElem.base, projection, -1.0) == 0) {
    ShowStatusError(design, kErrorNoElement);
    return 0;
  }
  bool kept = true;
  // A point at the tail's own start would leave the tail without length, so the tail is dropped
  // and the point follows the element before it.
  if (p.count > 1 &&
      PointsCoincide(projection, ElementStartPoint(profile, p.last), kCoincidenceTolerance)) {
    ReleaseProfileElement(design, profile, p.last, false);
    kept = false;
  }
  Element* before = p.last;
  Element* point = CreatePoint(design, projection);
  AddProfileElement(design, profile, point, projection, projection, kProfileElemKind, 0);
  if (kept && before != nullptr && !OnCircle(before) && !OnPoint(before)) {
    before->pfElem.direction =
        static_cast<std::int8_t>(ElementDirectionFrom(ElementStartPoint(profile, before), before));
  }
  if (!startFixed) {
    ReverseProfile(design, profile, false);
    // Set after the reversal, because ReverseProfile puts back the flags it found.
    p.flags = kProfileOpen;
    UpdateProfileBox(profile);
    Draw(dc, design, profile);
  } else {
    CompleteOpenProfile(dc, design, profile, projection);
  }
  design.modified = 1;
  return 1;
}

// Removes the point element at the picked end, or at both ends with `freeAll`. Returns 0 when
// neither end matches.
int FreeProfileEndPoint(DesignDatabase& design, Element* profile, const Point& pick, bool freeAll) {
  if (profile == nullptr || profile->kind != kProfileKind) return 0;
  ProfileData& p = profile->profile;
  if ((p.flags & kProfileOpen) == 0 || p.first == nullptr) return 0;
  auto matches = [&](const Element* e) {
    return OnPoint(e) && (freeAll || PointsCoincide(e->pfElem.destination, pick, kCoincidenceTolerance));
  };
  bool freeFirst = matches(p.first);
  bool freeLast = p.last != p.first && matches(p.last);
  if (!freeFirst && !freeLast) return 0;
  if (freeFirst) {
    ReleaseProfileElement(design, profile, p.first, true);
    if (p.first != nullptr) {
      p.startPoint = ElementStartPoint(profile, p.first);
      if (!OnPoint(p.first)) p.first->pfElem.base->hidden = 0;
    }
  }
  if (freeLast && p.last != nullptr) {
    ReleaseProfileElement(design, profile, p.last, true);
    if (p.last != nullptr && !OnPoint(p.last)) p.last->pfElem.base->hidden = 0;
  }
  design.modified = 1;
  // Nothing but fixed points was left, so the profile is deleted; the result is still 1, and the
  // caller's pointer is no longer valid.
  if (p.first == nullptr) {
    DeleteProfile(design, profile);
    return 1;
  }
  p.area = 0.0;
  if (!OnPoint(p.first) && !OnPoint(p.last)) {
    p.flags = 0;
  } else {
    // Dropping the complete flag has to come first, since ReverseProfile leaves complete profiles
    // alone when not forced. If the start was freed, the remaining fixed point is the tail, and
    // the reversal brings it to the front.
    p.flags = kProfileOpen;
    if (freeFirst) {
      ReverseProfile(design, profile, false);
      p.flags = kProfileOpen;
    }
  }
  UpdateProfileBox(profile);
  return 1;
}

// Counts by walking the chain and stores the result, which corrects a stored count that no longer
// matches.
int CountProfileElements(Element* profile) {
  int n = 0;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) ++n;
  profile->profile.count = n;
  return n;
}

}  // namespace korv
