/*
 * Measures, relinks and intersects elements for nest editing, and carries the selection across a
 * drag. The drag calls share one DragMemory held in the program's state, filled when the drag
 * starts and emptied by EndDragRestore, which therefore has to close the drag.
 * ProfileLengthToPoint walks a profile and adds up the lengths LengthTo gives, while
 * IntersectSegmentElement solves the same line and circle bases for crossings. The list operations
 * change raw prev and next links and leave counts to the caller.
 */
#include "nest/edit/nest_list_ops.h"

#include <cmath>

#include "common/draw/nest_draw.h"
#include "common/geom/predicates.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/program/program_state.h"
#include "nest/edit/offset_part.h"

namespace korv {

namespace {

// The selected elements are only pointed at and must outlive the drag, since an abandoned drag
// selects them again. The offset part is freed at the end.
struct DragMemory {
  std::vector<Element*> selection;
  Element* offsetPart = nullptr;
};
DragMemory& Memory() { return ProgramMember<DragMemory>(); }

// The angle travelled about c in the given sense, from 0 up to but not including TWO_PI. From -10
// to 10 degrees is 20 anticlockwise; clockwise, -20 becomes 340. Coinciding points give 0, never a
// full turn.
double Sweep(const Point& c, const Point& from, const Point& to, int direction) {
  double s = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
  if (direction < 0) s = -s;
  while (s < 0) s += TWO_PI;
  while (s >= TWO_PI) s -= TWO_PI;
  return s;
}

bool Near(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) <= kCoincidenceTolerance && std::fabs(a.y - b.y) <= kCoincidenceTolerance;
}

// The length of the element from its start to `to` (its end: all of it).
double LengthTo(const Element* e, const Point& start, const Point& to, bool whole) {
  const Element* base = e->pfElem.base;
  if (base == nullptr) return 0;
  if (base->kind == kLineKind) return std::hypot(to.x - start.x, to.y - start.y);
  if (base->kind != kCircleKind) return 0;
  const CircleData& c = base->circle;
  double sweep = Sweep(c.centre, start, to, e->pfElem.direction < 0 ? -1 : 1);
  // An arc that ends where it starts is a full circle, which Sweep alone would report as 0.
  if (whole && Near(start, to)) sweep = TWO_PI;
  return sweep * c.radius;
}

}  // namespace

double ProfileLengthToPoint(const Element* profile, int mode, const Point& point) {
  if (profile == nullptr || profile->kind != kProfileKind || profile->profile.first == nullptr) return 0;
  const ProfileData& pd = profile->profile;
  const Element* first = pd.first;
  if (first == pd.last && first->pfElem.base != nullptr && first->pfElem.base->kind == kCircleKind) {
    const CircleData& c = first->pfElem.base->circle;
    return Sweep(c.centre, pd.startPoint, point, first->pfElem.direction < 0 ? -1 : 1) * c.radius;
  }
  if (Near(point, pd.startPoint)) return 0;
  double total = 0;
  double flagged = 0;
  for (const Element* e = pd.first; e != nullptr; e = e->next) {
    const Point start = ElementStartPoint(profile, e);
    // The first element the point lies on counts up to the point and ends the walk. A point on no
    // element yields the length of the whole profile.
    const bool here = ElementSpanTest(point, e, profile, kCoincidenceTolerance) != kPosOff;
    const double length = here ? LengthTo(e, start, point, false) : LengthTo(e, start, e->pfElem.destination, true);
    total += length;
    if (e->pfElem.preCut != 0) flagged += length;
    if (here || e == pd.last) break;
  }
  // Lines of 10, 4 and 6 with the second flagged, and a point 3 into the third: total 17, mode 1
  // gives 4, mode 2 gives 13.
  if (mode == 1) return flagged;
  if (mode == 2) return total - flagged;
  return total;
}

void InsertGroupMemberAfter(Element* group, Element* after, Element* element) {
  GroupData& g = group->group;
  element->prev = after;
  element->next = after->next;
  if (after->next != nullptr) {
    after->next->prev = element;
  } else {
    g.last = element;
  }
  after->next = element;
  g.flagM = 1;
}

// Only the links at the two ends change, so the run stays chained inside and can be relinked
// whole. `last` must be reachable from `first`.
void UnlinkNestRun(DesignDatabase& document, Element* first, Element* last) {
  Element* nest = document.container;
  if (nest == nullptr || first == nullptr || last == nullptr) return;
  Element* before = first->prev;
  Element* after = last->next;
  if (before != nullptr) {
    before->next = after;
  } else {
    nest->nest.first = after;
  }
  if (after != nullptr) {
    after->prev = before;
  } else {
    nest->nest.last = before;
  }
  first->prev = nullptr;
  last->next = nullptr;
  document.modified = 1;
}

void TrimSelectionForDrag(DrawSink* dc, DesignDatabase& document) {
  Element* nest = document.container;
  if (nest == nullptr) return;
  // Returns false at a selected placed part, which stops the walk. With one walk from each end,
  // whatever is selected between the first and last selected parts is left alone.
  auto trim = [&](Element* e) {
    if (e->kind == kNestElemKind && IsElementActive(e)) return false;
    if (IsElementActive(e) && e->kind != kTextKind) RemoveFromActiveSet(dc, document, e);
    return true;
  };
  for (Element* e = nest->nest.first; e != nullptr && trim(e); e = e->next) {
  }
  for (Element* e = nest->nest.last; e != nullptr && trim(e); e = e->prev) {
  }
}

void SaveSelectionForDrag(DesignDatabase& document) {
  const ActiveSet& set = document.activeSet;
  Memory().selection.assign(set.entries.begin(), set.entries.begin() + set.count);
}

void SetDragOffsetPart(Element* part) { Memory().offsetPart = part; }

const std::vector<Element*>& DragSelection() { return Memory().selection; }

void EndDragRestore(DrawSink* dc, DesignDatabase& document, Element* header, bool keep) {
  DragMemory& memory = Memory();
  if (!keep) {
    // The dragged elements go first: remembered ones added earlier would be deleted along with
    // them.
    DeleteActiveSet(dc, document);
    for (Element* e : memory.selection) AddToActiveSet(dc, document, e, false);
  }
  if (memory.offsetPart != nullptr) FreeOffsetPart(document, header, memory.offsetPart);
  memory.offsetPart = nullptr;
  if (dc != nullptr) {
    const ActiveSet& set = document.activeSet;
    for (int i = 0; i < set.count; ++i) dc->DrawElement(document, *set.entries[static_cast<std::size_t>(i)], kPenByState);
  }
  memory.selection.clear();
}

int IntersectSegmentElement(const Point& a, const Point& b, const Element* element, const Element* profile,
                            Point& first, Point& second) {
  const Element* base = element != nullptr && IsProfileElementKind(element->kind) ? element->pfElem.base : element;
  if (base == nullptr) return 0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len <= 0) return 0;
  // The tolerance is a length, so it is divided by len to match t, which runs from 0 at a to 1 at
  // b.
  auto onSegment = [&](const Point& p) {
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (len * len);
    return t >= -kCoincidenceTolerance / len && t <= 1 + kCoincidenceTolerance / len;
  };
  // A bare line or circle is not limited to a span, and neither is the circle of a one-element
  // profile.
  const bool whole = element == base ||
                     (profile != nullptr && profile->profile.first == profile->profile.last);
  auto onElement = [&](const Point& p) {
    if (whole && base->kind == kCircleKind) return true;
    if (element == base) return true;
    return ElementSpanTest(p, element, profile, kCoincidenceTolerance) != kPosOff;
  };
  if (base->kind == kLineKind) {
    const LineData& l = base->line;
    const double ex = l.end.x - l.start.x;
    const double ey = l.end.y - l.start.y;
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) < kDegenerateTolerance) return 0;
    const double t = ((l.start.x - a.x) * ey - (l.start.y - a.y) * ex) / den;
    const Point p{a.x + dx * t, a.y + dy * t};
    if (!onSegment(p) || !onElement(p)) return 0;
    first = p;
    return 1;
  }
  if (base->kind != kCircleKind) return 0;
  const CircleData& c = base->circle;
  const Point u{dx / len, dy / len};
  const double along = (c.centre.x - a.x) * u.x + (c.centre.y - a.y) * u.y;
  const Point foot{a.x + u.x * along, a.y + u.y * along};
  const double h = std::hypot(c.centre.x - foot.x, c.centre.y - foot.y);
  if (h > c.radius + kCoincidenceTolerance) return 0;
  // A near tangent counts once, at the foot of the perpendicular. This also catches h slightly
  // above the radius, where the root below would be of a negative number.
  if (h >= c.radius - kRoundingTolerance) {
    if (!onSegment(foot) || !onElement(foot)) return 0;
    first = foot;
    return 1;
  }
  // From (0,0) to (10,0) with centre (5,3) and radius 5: foot (5,0), h 3, w 4, crossings (1,0) and
  // (9,0). p1 is the one met first from a.
  const double w = std::sqrt(c.radius * c.radius - h * h);
  const Point p1{foot.x - u.x * w, foot.y - u.y * w};
  const Point p2{foot.x + u.x * w, foot.y + u.y * w};
  const bool c1 = onSegment(p1) && onElement(p1);
  const bool c2 = onSegment(p2) && onElement(p2);
  if (c1) first = p1;
  if (c2) {
    if (c1) {
      second = p2;
    } else {
      first = p2;
    }
  }
  return (c1 ? 1 : 0) + (c2 ? 1 : 0);
}

void DrawPlacedInstance(HDC dc, Element* instance) {
  if (dc == nullptr || instance == nullptr || instance->kind != kNestElemKind || instance->nestElem.definition == nullptr)
    return;
  RefreshInstance(instance);
  if (instance->nestElem.definition->kind == kGroupKind) {
    DrawPlacedGroup(dc, instance, Point{0, 0}, nullptr);
  } else {
    DrawPlacedComponent(dc, instance);
  }
}

}  // namespace korv
