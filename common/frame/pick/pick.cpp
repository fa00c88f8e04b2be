/*
 * Finds the drawing element under a point, within a tolerance in the point's own units. Small
 * tests for boxes, spans, hole centres and text frames are shared by finders that walk the linked
 * element lists. For placed instances the point is moved into the frame of the definition, tested
 * there, and the result moved back. Functions that take the point by non-const reference may snap
 * it onto what they hit, which is why yes-or-no tests hand them a copy. What is shown and which
 * command runs come from the program-wide Picking() state and change what can be hit.
 */
#include "common/frame/pick/pick.h"

#include <algorithm>
#include <cmath>

#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/instances/refresh.h"
#include "common/model/point_math.h"
#include "common/model/widen_box.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

// Strict on both sides: a point exactly at a widened bound is outside.
bool InsideBox(const Point& p, double x0, double y0, double x1, double y1, double tol) {
  // A box without width can still be hit: x0 = x1 = 5 with a tolerance of 0.5 accepts x between
  // 4.5 and 5.5. With a tolerance of 0 it accepts nothing.
  return x0 - tol < p.x && p.x < x1 + tol && y0 - tol < p.y && p.y < y1 + tol;
}

bool InsideBox(const Point& p, const Point& lo, const Point& hi, double tol) {
  return InsideBox(p, lo.x, lo.y, hi.x, hi.y, tol);
}

// The point where a profile element starts: the previous element's
// destination; for the first, the last element's when the profile is
// closed, else the profile's start point (an open profile's first element
// does not start where its last one ends).
const Point* ElementStart(const Element* profile, const Element* element) {
  if (element->prev != nullptr) return &element->prev->pfElem.destination;
  const ProfileData& p = profile->profile;
  // Both flags count: a profile not marked complete uses its stored start point even when it is
  // not marked open.
  const bool closed = (p.flags & kProfileComplete) != 0 && (p.flags & kProfileOpen) == 0;
  if (!closed) return &p.startPoint;
  // A closed profile without a last element has no start to give; SnapToProfileElement skips an
  // element whose start is null.
  return p.last != nullptr ? &p.last->pfElem.destination : nullptr;
}

// Turns the point and the text's corners back by the text angle, so slanted text is tested as an
// upright rectangle. The corners are offsets from the position and already carry the rotation.
// With position (10,10) and an angle of 90 degrees, the point (9,13) is (-1,3) relative to the
// text and becomes (3,1) after turning back.
bool TextHit(const Element* text, const Point& p, double tol) {
  const TextData& t = text->textData;
  double c = std::cos(-t.angle);
  double s = std::sin(-t.angle);
  auto back = [&](const Point& v) { return Point{v.x * c - v.y * s, v.x * s + v.y * c}; };
  Point rel = back(p - t.position);
  const Point corners[4] = {back(t.bottomLeft), back(t.bottomRight), back(t.topLeft), back(t.topRight)};
  Point lo = corners[0];
  Point hi = corners[0];
  for (const Point& q : corners) WidenBox(lo, hi, q);
  return InsideBox(rel, lo, hi, tol);
}

// The frame's sides are offsets from the position: position.x 100 with left -2 and right 8 spans x
// from 98 to 108 before the tolerance is added.
bool FrameHit(const Point& position, double left, double bottom, double right, double top, const Point& p,
              double tol) {
  return InsideBox(p, position.x + left, position.y + bottom, position.x + right, position.y + top, tol);
}

// A dimension can be picked by its text box alone, not by its lines. The four values are read as
// low x, low y, high x, high y, and radius and diameter dimensions share one data block.
const double* DimensionTextBox(const Element* e) {
  switch (e->kind) {
    case kDimLineKind:
      return e->dimLine.textBox;
    case kDimRadiusKind:
    case kDimDiameterKind:
      return e->dimRadius.textBox;
    case kDimAngleKind:
      return e->dimAngle.textBox;
    default:
      return nullptr;
  }
}

bool DimensionHit(const Element* e, const Point& p, double tol) {
  const double* box = DimensionTextBox(e);
  return box != nullptr && InsideBox(p, box[0], box[1], box[2], box[3], tol);
}

// Whatever is not a group is read as a nest, so callers must pass one of these two kinds or null.
// Null gives null, which lets the finders below walk an absent container as an empty list.
Element* LastMember(const Element* container) {
  if (container == nullptr) return nullptr;
  return container->kind == kGroupKind ? container->group.last : container->nest.last;
}

// Corner-part finders share one walk: an element of the kind whose span
// passes under the point; the point is projected onto its geometry.
Element* FindPartOfKind(const Element* profile, Point& p, double tol, int kind) {
  if (profile == nullptr) return nullptr;
  for (Element* e = profile->profile.first; e != nullptr; e = e->next) {
    // An element without base geometry has nothing to project the point onto, so it is passed
    // over.
    if (e->kind != kind || e->pfElem.base == nullptr) continue;
    if (ElementSpanTest(p, e, profile, tol) != 0) {
      ProjectPointOnElement(e->pfElem.base, p, -1.0);
      return e;
    }
  }
  return nullptr;
}

// A component instance searched in its own frame: a hole of a hole set or
// a profile element under `local`, which moves onto what is found.
Element* SearchComponentElements(const Element* component, Point& local, double tol) {
  for (Element* ce = component->cmp.first; ce != nullptr; ce = ce->next) {
    Element* target = ce->cmpElem.target;
    if (target == nullptr) continue;
    if (target->kind == kSetKind) {
      // The hole or profile element itself is returned, where HitTestComponent returns the set or
      // profile that holds it.
      if (Element* hole = FindHoleAtPoint(target, local, tol)) return hole;
    } else if (target->kind == kProfileKind) {
      if (Element* pe = SnapToProfileElement(target, local, tol, 0)) return pe;
    }
  }
  return nullptr;
}

// The copies a pick hands back, one per slot, kept with the program's state.
struct PickSlots {
  Element slots[kPickSlotCount];
};

}  // namespace

PickEnvironment& Picking() { return ProgramMember<PickEnvironment>(); }

// Turns a pick radius on the screen into drawing units. A radius below 1 counts as 1: a field of
// 0.2 at scale 4 gives 0.25, and a field of 5 at scale 2 gives 2.5. The scale must be positive.
double PickTolerance(double gravityField, double scale) {
  double field = gravityField < 1.0 ? 1.0 : gravityField;
  return field / scale;
}

// The lower number wins when several elements lie under the point: a dimension (1) beats text (2),
// which beats a profile (5), which beats a line (6). The table is indexed by the kind number, so
// its order must follow the kinds; numbers outside 0 to 31 rank last with 999.
std::int32_t PickPriority(int kind) {
  static constexpr std::int32_t kTable[32] = {
      999,                    // no element
      6, 6, 6,                // POINT, LINE, CIRCLE
      5, 5,                   // PFELEM, PROFILE
      4, 4, 4, 4, 4,          // CMP, CMPELEM, NEST, NESTELEM, PLATE
      6, 6, 6,                // profile element variants
      2,                      // TEXT
      3, 3,                   // HEADSPACING, STOP
      1, 1, 1, 1,             // dimensions
      6, 6,                   // CMP DESC, START
      0, 0, 0, 0, 0, 0, 0, 0, 0};  // ICM to GROUPPATH
  if (kind < 0 || kind >= 32) return 999;
  return kTable[kind];
}

// Slot 1 is the second slot and every other value means the first, so no argument can index
// outside the array. The element belongs to the program state and holds its content until the next
// pick into the same slot.
Element* PickSlot(int slot) { return &ProgramMember<PickSlots>().slots[slot == 1 ? 1 : 0]; }

// Tests one element without moving the point; null and hidden elements never count as hit. Kinds
// with a stored bounding box are checked against it first, which spares the walk through their
// members.
int HitTestElement(const Element* e, const Point& p, double tol) {
  if (e == nullptr || e->hidden != 0) return 0;
  switch (e->kind) {
    case kPointKind:
      return PointsCoincide(p, e->point.position, tol);
    case kLineKind:
      return PointOnLineTest(p, e->line, tol) != kPosOff ? 1 : 0;
    case kCircleKind:
      return PointOnCircleTest(p, e->circle, tol, true) != kPosOff ? 1 : 0;
    case kProfileKind: {
      const ProfileData& pr = e->profile;
      // A profile of a single element without flags is tested as its bare line or circle, not as a
      // span between a start and a destination, and its stored box is not consulted.
      if (pr.count == 1 && pr.flags == 0 && pr.first != nullptr && pr.first->pfElem.base != nullptr) {
        const Element* base = pr.first->pfElem.base;
        if (base->kind == kLineKind) return PointOnLineTest(p, base->line, tol) != kPosOff ? 1 : 0;
        if (base->kind == kCircleKind) return PointOnCircleTest(p, base->circle, tol, true) != kPosOff ? 1 : 0;
        return 0;
      }
      // SnapToProfileElement moves its point on a hit, so it works on a copy.
      Point q = p;
      return InsideBox(p, pr.lowerLeft, pr.upperRight, tol) && SnapToProfileElement(e, q, tol, 0) != nullptr;
    }
    case kComponentKind:
      return InsideBox(p, e->cmp.lowerLeft, e->cmp.upperRight, tol) && HitTestComponent(e, p, tol) != nullptr;
    case kTextKind:
      return TextHit(e, p, tol) ? 1 : 0;
    case kDimLineKind:
    case kDimRadiusKind:
    case kDimDiameterKind:
    case kDimAngleKind:
      // A dimension that is not shown cannot be pointed at.
      return Picking().showDimensions && DimensionHit(e, p, tol) ? 1 : 0;
    case kSetKind: {
      Point q = p;
      return InsideBox(p, e->set.lowerLeft, e->set.upperRight, tol) && FindHoleAtPoint(e, q, tol) != nullptr;
    }
    default:
      return 0;
  }
}

Element* FindEntityAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  // While a container is open, only its members can be picked and the design's own list is left
  // out.
  if (doc.container != nullptr) {
    Point q = p;
    return HitTestComponentMembers(doc, doc.container, q, tol, 0);
  }
  Element* best = nullptr;
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (HitTestElement(e, p, tol) == 0) continue;
    // A hit replaces the best one only if its priority number is strictly lower, so among equals
    // the one later in the list stays. A line met first (6) gives way to a text (2), and a second
    // text then changes nothing.
    if (best == nullptr || PickPriority(e->kind) < PickPriority(best->kind)) best = e;
  }
  return best;
}

// Finds plain geometry for construction. Without an open container the design's own element is
// returned; with one, the result is a copy in a pick slot, moved to where the instance shows it,
// so changing it does not change the definition.
Element* FindElementAtPoint(DesignDatabase& doc, Point& p, double tol, int throughProfiles, int kind, int slot) {
  if (doc.container != nullptr) {
    Point original = p;
    Point local{};
    Element* found = FindInContainer(doc, p, local, tol);
    const Element* geometry = nullptr;
    if (found != nullptr && IsProfileElementKind(found->kind)) {
      geometry = found->pfElem.base;
      // The kind asked for is compared with the base geometry, not with the profile element that
      // refers to it.
      if (geometry != nullptr && kind != 0 && geometry->kind != kind) geometry = nullptr;
    } else if (found != nullptr && found->kind == kIcmKind && (kind == 0 || kind == kIcmKind)) {
      geometry = found;
    }
    // Holes and geometry of an unwanted kind count as nothing found. FindInContainer has already
    // moved p onto them, so it is put back.
    if (geometry == nullptr) {
      p = original;
      return nullptr;
    }
    // p and local are the same spot in two frames, so their difference is the shift of the
    // definition: p (105,52) with local (5,2) gives (100,50).
    Point offset = p - local;
    Element* copy = PickSlot(slot);
    *copy = *geometry;
    // The copied links would lead a caller into the definition's list, so the copy is cut loose.
    copy->next = copy->prev = nullptr;
    copy->activeIndex = -1;
    switch (geometry->kind) {
      case kPointKind:
        copy->point.position = copy->point.position + offset;
        break;
      case kLineKind: {
        // The line is built anew from its moved end points, and its segment value is carried
        // across that step.
        std::uint8_t segment = copy->line.segment;
        SetLineFromPoints(copy->line, geometry->line.start + offset, geometry->line.end + offset);
        copy->line.segment = segment;
        break;
      }
      // Shifting a circle or arc changes its three points; the radius stays as copied.
      case kCircleKind:
        copy->circle.centre = copy->circle.centre + offset;
        copy->circle.start = copy->circle.start + offset;
        copy->circle.end = copy->circle.end + offset;
        break;
      // A move is handed back as a line segment. The bytes of its own kind are zeroed before the
      // line is built, so no move data is left behind in the line.
      case kIcmKind: {
        Point a = geometry->icm.start + offset;
        Point b = geometry->icm.end + offset;
        copy->kind = kLineKind;
        std::fill(std::begin(copy->kindBytes), std::end(copy->kindBytes), 0);
        SetLineFromPoints(copy->line, a, b);
        copy->line.segment = 1;
        break;
      }
      default:
        break;
    }
    return copy;
  }
  if (throughProfiles != 0) {
    // The caller gets the line, circle or point beneath the profile element, and p has been
    // snapped onto it. The direct search below leaves p where it is.
    if (Element* pe = SnapToAnyProfile(doc, p, tol, kind)) return pe->pfElem.base;
  }
  // The first hit from the end of the list wins without any ranking, and only free points, lines
  // and circles can be hit here.
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (e->hidden != 0) continue;
    if (kind != 0 && e->kind != kind) continue;
    switch (e->kind) {
      case kPointKind:
        if (PointsCoincide(p, e->point.position, tol)) return e;
        break;
      case kLineKind:
        if (PointOnLineTest(p, e->line, tol) != kPosOff) return e;
        break;
      case kCircleKind:
        if (PointOnCircleTest(p, e->circle, tol, false) != kPosOff) return e;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

// The profile latest in the list that is hit wins, and p moves only on a hit.
Element* SnapToAnyProfile(DesignDatabase& doc, Point& p, double tol, int kind) {
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (e->kind != kProfileKind || e->hidden != 0) continue;
    if (Element* pe = SnapToProfileElement(e, p, tol, kind)) return pe;
  }
  return nullptr;
}

// Finds the first element of a profile whose own stretch, from the previous destination to its
// own, passes under the point. A hit moves p onto the element's geometry and a miss leaves it
// alone. The profile's bounding box is not checked here; callers that want the quick rejection do
// it themselves.
Element* SnapToProfileElement(const Element* profile, Point& p, double tol, int kind) {
  if (profile == nullptr || profile->kind != kProfileKind) return nullptr;
  const ProfileData& pr = profile->profile;
  Element* found = nullptr;
  // A lone circle is tested by its distance from the centre, without start or direction. The
  // radius is taken without its sign: centre (0,0), radius -10 and a point at (10.3,0) are 0.3
  // apart, a hit with tolerance 0.5.
  if ((kind == 0 || kind == kCircleKind) && pr.count == 1 && pr.first != nullptr &&
      pr.first->pfElem.base != nullptr && pr.first->pfElem.base->kind == kCircleKind) {
    const CircleData& c = pr.first->pfElem.base->circle;
    if (std::fabs(PointDistance(p, c.centre) - std::fabs(c.radius)) <= tol) found = pr.first;
  }
  // The loop condition on `found` skips the walk when the circle was already hit and ends it at
  // the first hit otherwise.
  for (Element* e = pr.first; found == nullptr && e != nullptr; e = e->next) {
    const Element* base = e->pfElem.base;
    const Point* from = ElementStart(profile, e);
    if (base == nullptr || from == nullptr) continue;
    if (kind != 0 && base->kind != kind) continue;
    const Point& to = e->pfElem.destination;
    bool hit = false;
    // A point element has no length, so only its destination is compared.
    if (base->kind == kPointKind) {
      hit = PointsCoincide(p, to, tol) != 0;
    } else if (base->kind == kLineKind) {
      hit = LineSpanTest(p, base->line, *from, to, tol) != 0;
    } else if (base->kind == kCircleKind) {
      hit = ArcSpanTest(p, base->circle, *from, to, e->pfElem.direction, tol) != 0;
    }
    if (hit) found = e;
  }
  if (found != nullptr) ProjectPointOnElement(found->pfElem.base, p, -1.0);
  return found;
}

Element* FindProfileAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  // The first pass accepts open profiles only and the second accepts all, so an open profile under
  // the point wins over a closed one wherever they stand in the list.
  for (int pass = 0; pass < 2; ++pass) {
    for (Element* e = doc.last; e != nullptr; e = e->prev) {
      if (e->kind != kProfileKind || e->hidden != 0) continue;
      if (pass == 0 && (e->profile.flags & kProfileOpen) == 0) continue;
      Point q = p;
      if (InsideBox(p, e->profile.lowerLeft, e->profile.upperRight, tol) &&
          SnapToProfileElement(e, q, tol, 0) != nullptr) {
        return e;
      }
    }
  }
  return nullptr;
}

// Corners are the destinations of the elements, and p is set exactly onto the one found. A profile
// of a single element has no corner to offer.
Element* FindProfileCorner(const Element* profile, Point& p, double tol) {
  if (profile == nullptr || profile->profile.count == 1) return nullptr;
  for (Element* e = profile->profile.first; e != nullptr; e = e->next) {
    if (PointsCoincide(p, e->pfElem.destination, tol)) {
      p = e->pfElem.destination;
      return e;
    }
    const Element* base = e->pfElem.base;
    // In a profile without flags, a last element that is a line also offers both end points of
    // that line, the start being tried first.
    if (e->next == nullptr && profile->profile.flags == 0 && base != nullptr && base->kind == kLineKind) {
      for (const Point& end : {base->line.start, base->line.end}) {
        if (PointsCoincide(p, end, tol)) {
          p = end;
          return e;
        }
      }
    }
  }
  return nullptr;
}

// The five part finders from here on differ only in the element kind they ask for; each moves p
// onto the part's base geometry when it hits.
Element* FindArcPartKind11(const Element* profile, Point& p, double tol) {
  return FindPartOfKind(profile, p, tol, kFilletElemKind);
}
Element* FindArcPartKind13(const Element* profile, Point& p, double tol) {
  return FindPartOfKind(profile, p, tol, kFilletElem2Kind);
}
Element* FindCornerPartKind25(const Element* profile, Point& p, double tol) {
  return FindPartOfKind(profile, p, tol, kFilletElem3Kind);
}
Element* FindLinePartKind12(const Element* profile, Point& p, double tol) {
  return FindPartOfKind(profile, p, tol, kChamferElemKind);
}
Element* FindLinePartKind26(const Element* profile, Point& p, double tol) {
  return FindPartOfKind(profile, p, tol, kChamferElem2Kind);
}

Element* FindTextAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (e->kind == kTextKind && e->hidden == 0 && TextHit(e, p, tol)) return e;
  }
  return nullptr;
}

// Searches the members of the given nest or group, where FindTextAtPoint searches the design's own
// list. A null container gives null.
Element* FindComponentTextAtPoint(const Element* container, const Point& p, double tol) {
  for (Element* e = LastMember(container); e != nullptr; e = e->prev) {
    if (e->kind == kTextKind && e->hidden == 0 && TextHit(e, p, tol)) return e;
  }
  return nullptr;
}

Element* FindHeadSpacingAtPoint(const Element* container, const Point& p, double tol) {
  for (Element* e = LastMember(container); e != nullptr; e = e->prev) {
    if (e->kind != kHeadSpacingKind || e->hidden != 0) continue;
    const HeadSpacingData& h = e->headSpacing;
    if (FrameHit(h.position, h.frameLeft, h.frameBottom, h.frameRight, h.frameTop, p, tol)) return e;
  }
  return nullptr;
}

namespace {
// Stop and start markers share one data layout, so one walk serves both and only the kind differs.
Element* FindMarkerAtPoint(const Element* container, const Point& p, double tol, int kind) {
  for (Element* e = LastMember(container); e != nullptr; e = e->prev) {
    if (e->kind != kind || e->hidden != 0) continue;
    const MarkerData& m = e->marker;
    if (FrameHit(m.position, m.frameLeft, m.frameBottom, m.frameRight, m.frameTop, p, tol)) return e;
  }
  return nullptr;
}
}  // namespace

Element* FindStopMarkerAtPoint(const Element* container, const Point& p, double tol) {
  return FindMarkerAtPoint(container, p, tol, kStopKind);
}

Element* FindStartMarkerAtPoint(const Element* container, const Point& p, double tol) {
  return FindMarkerAtPoint(container, p, tol, kStartKind);
}

Element* FindComponentMoveAtPoint(const Element* container, const Point& p, double tol) {
  for (Element* e = LastMember(container); e != nullptr; e = e->prev) {
    if (e->kind != kIcmKind || e->hidden != 0) continue;
    Point q = p;
    // Mode 0 tests without snapping; the copy is needed because HitTestMove takes its point by
    // reference.
    if (HitTestMove(e, q, tol, 0)) return e;
  }
  return nullptr;
}

// Dimensions that are not shown cannot be found. With an open container its members are searched,
// otherwise the design's list.
Element* FindDimensionAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  if (!Picking().showDimensions) return nullptr;
  Element* start = doc.container != nullptr ? LastMember(doc.container) : doc.last;
  for (Element* e = start; e != nullptr; e = e->prev) {
    if (IsDimensionKind(e->kind) && e->hidden == 0 && DimensionHit(e, p, tol)) return e;
  }
  return nullptr;
}

Element* FindHoleSetAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (e->kind != kSetKind || e->hidden != 0) continue;
    Point q = p;
    if (FindHoleAtPoint(e, q, tol) != nullptr) return e;
  }
  return nullptr;
}

// Like FindHoleSetAtPoint, but only sets with a nonzero holeKind qualify, and the set's box is
// checked before its holes are walked.
Element* FindFlaggedHoleSetAtPoint(DesignDatabase& doc, const Point& p, double tol) {
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    if (e->kind != kSetKind || e->hidden != 0) continue;
    if (!InsideBox(p, e->set.lowerLeft, e->set.upperRight, tol)) continue;
    if (e->set.params.holeKind == 0) continue;
    Point q = p;
    if (FindHoleAtPoint(e, q, tol) != nullptr) return e;
  }
  return nullptr;
}

// Compares the point with hole centres in a square, not a circle, and ignores the hole's size:
// with tolerance 0.5, (10.4,10.4) hits a centre at (10,10) although it is about 0.57 away. A hit
// moves p onto the centre.
Element* FindHoleAtPoint(const Element* set, Point& p, double tol) {
  if (set == nullptr || set->kind != kSetKind) return nullptr;
  for (Element* hole = set->set.last; hole != nullptr; hole = hole->prev) {
    // Excluded holes can be picked only while their set shows them.
    if (hole->setElem.excluded != 0 && set->set.showExcluded == 0) continue;
    const Point& h = hole->setElem.position;
    if (std::fabs(p.x - h.x) < tol && std::fabs(p.y - h.y) < tol) {
      p = h;
      return hole;
    }
  }
  return nullptr;
}

namespace {
// A placed instance under `p` (in the frame of the list that holds it): the
// definition is tested on the point relative to the instance's position.
bool InstanceHit(Element* instance, Point& p, double tol, int instancesOnly) {
  NestElemData& n = instance->nestElem;
  Point rel = p - n.position;
  // The box is stored as offsets from the instance's position, so it is compared with the relative
  // point. Checking it first means that only instances near the point are refreshed.
  if (!InsideBox(rel, n.lowerLeftOffset, n.upperRightOffset, tol)) return false;
  RefreshInstance(instance);
  const Element* definition = n.definition;
  if (definition == nullptr) return false;
  bool hit = false;
  if (definition->kind == kComponentKind) {
    hit = HitTestComponent(definition, rel, tol) != nullptr;
  } else if (definition->kind == kGroupKind) {
    // Groups may hold instances of their own, so this call and InstanceHit recurse into each
    // other, each level working in its own frame.
    hit = HitTestGroupMembers(definition, rel, tol, instancesOnly) != nullptr;
  }
  // The point is put together again from the relative one, so a change made further down reaches
  // the caller in the caller's frame.
  if (hit) p = rel + n.position;
  return hit;
}
}  // namespace

// The order of the searches is the order of preference: annotations first, then placed instances,
// then moves. Dimensions are looked up through doc.container and not through `container`; the
// calls from FindEntityAtPoint and FindInContainer pass that same container.
Element* HitTestComponentMembers(DesignDatabase& doc, const Element* container, Point& p, double tol,
                                 int instancesOnly) {
  if (container == nullptr) return nullptr;
  if (instancesOnly == 0) {
    if (Element* e = FindHeadSpacingAtPoint(container, p, tol)) return e;
    if (Element* e = FindComponentTextAtPoint(container, p, tol)) return e;
    if (Element* e = FindStopMarkerAtPoint(container, p, tol)) return e;
    if (Element* e = FindStartMarkerAtPoint(container, p, tol)) return e;
    if (Element* e = FindDimensionAtPoint(doc, p, tol)) return e;
  }
  for (Element* e = LastMember(container); e != nullptr; e = e->prev) {
    if (e->kind == kNestElemKind && e->hidden == 0 && InstanceHit(e, p, tol, instancesOnly)) return e;
  }
  // Moves are tried last, so one that runs across a part does not get in the way of picking it.
  // They are tried even when only instances are asked for, provided rapids are shown.
  if (Picking().showRapids) return FindComponentMoveAtPoint(container, p, tol);
  return nullptr;
}

Element* HitTestGroupMembers(const Element* group, Point& p, double tol, int instancesOnly) {
  if (group == nullptr || group->kind != kGroupKind) return nullptr;
  // During group path editing, texts, stops and moves of the group are ignored and only instances
  // can be hit.
  bool annotations = instancesOnly == 0 && Picking().currentCommand != kCommandGroupPathEdit;
  // Unlike the container walks, this one runs from first to last, so the earlier of two
  // overlapping members is returned.
  for (Element* e = group->group.first; e != nullptr; e = e->next) {
    if (e->hidden != 0) continue;
    if (e->kind == kNestElemKind) {
      if (InstanceHit(e, p, tol, instancesOnly)) return e;
    } else if (annotations) {
      if (e->kind == kTextKind && TextHit(e, p, tol)) return e;
      if (e->kind == kStopKind) {
        const MarkerData& m = e->marker;
        if (FrameHit(m.position, m.frameLeft, m.frameBottom, m.frameRight, m.frameTop, p, tol)) return e;
      }
      if (e->kind == kIcmKind) {
        Point q = p;
        if (HitTestMove(e, q, tol, 0)) return e;
      }
    }
  }
  return nullptr;
}

// Returns the hole set or profile that was hit, not the component's own entry for it. The caller's
// point stays unchanged, as each target is tested on a fresh copy.
Element* HitTestComponent(const Element* component, const Point& p, double tol) {
  if (component == nullptr || component->kind != kComponentKind) return nullptr;
  for (Element* ce = component->cmp.first; ce != nullptr; ce = ce->next) {
    Element* target = ce->cmpElem.target;
    if (target == nullptr) continue;
    Point q = p;
    if (target->kind == kSetKind && FindHoleAtPoint(target, q, tol) != nullptr) return target;
    if (target->kind == kProfileKind && SnapToProfileElement(target, q, tol, 0) != nullptr) return target;
  }
  return nullptr;
}

// Turns the point into distances along (u) and across (v) the move. A move from (0,5) to (10,5)
// has cos 1, sin 0, d 5, t1 0 and t2 10, so with tolerance 0.5 the point (9,5.2) gives u 9 and v
// 5.2 and is a hit. Mode 2 snaps to the middle, modes 1 and 3 to an end, and other modes leave p
// alone.
int HitTestMove(const Element* move, Point& p, double tol, int mode) {
  if (move == nullptr) return 0;
  const IcmData& m = move->icm;
  double u = p.x * m.cos + p.y * m.sin;
  double v = p.y * m.cos - p.x * m.sin;
  // The move may run against its direction vector, so t1 can be the larger value and the two are
  // ordered first.
  double lo = std::min(m.t1, m.t2);
  double hi = std::max(m.t1, m.t2);
  if (std::fabs(v - m.d) > tol || u < lo - tol || u > hi + tol) return 0;
  switch (mode) {
    case 2:
      MidPoint(p, m.start, m.end);
      return 1;
    case 1:
    case 3: {
      bool startNearer = std::fabs(u - m.t1) < std::fabs(u - m.t2);
      double along = startNearer ? std::fabs(u - m.t1) : std::fabs(u - m.t2);
      // Mode 1 wants the point near an end, mode 3 takes the nearer end at any distance. In the
      // example above the end is 1 away, so mode 1 fails and mode 3 snaps to (10,5). An exact tie
      // goes to the end point.
      if (mode == 1 && along > tol) return 0;
      p = startNearer ? m.start : m.end;
      return 1;
    }
    default:
      return 1;
  }
}

// Goes down from the open container to the hole, profile element or move under the point. On
// success p holds the snapped spot in the container's frame and `local` the same spot in the frame
// of the definition that owns the element. On failure p is restored, but `local` may have been
// changed.
Element* FindInContainer(DesignDatabase& doc, Point& p, Point& local, double tol) {
  Element* container = doc.container;
  if (container == nullptr) return nullptr;
  Point original = p;
  Element* hit = HitTestComponentMembers(doc, container, p, tol, 1);
  Element* found = nullptr;
  if (hit == nullptr) {
    local = p;
    // With no instance or move under the point, the container's first member is tried if it is a
    // profile. It lies in the container's own frame, so `local` simply follows p.
    Element* first = container->nest.first;
    if (first != nullptr && first->kind == kProfileKind) found = SnapToProfileElement(first, p, tol, 0);
    local = p;
  } else if (hit->kind == kIcmKind) {
    local = p;
    if (HitTestMove(hit, p, tol, 0)) found = hit;
  } else if (hit->kind == kNestElemKind && hit->nestElem.definition != nullptr) {
    const Point& position = hit->nestElem.position;
    Element* definition = hit->nestElem.definition;
    // Computed from the untouched point, because the hit test above may have written p again.
    local = original - position;
    if (definition->kind == kComponentKind) {
      found = SearchComponentElements(definition, local, tol);
      p = position + local;
    } else if (definition->kind == kGroupKind) {
      RefreshInstance(hit);
      Element* member = HitTestGroupMembers(definition, local, tol, 0);
      // Worked out afresh, since the member search was given `local` by reference and may have
      // changed it.
      Point groupLocal = original - position;
      if (member != nullptr && member->kind == kIcmKind) {
        local = groupLocal;
        if (HitTestMove(member, local, tol, 0)) found = member;
        p = position + local;
      } else if (member != nullptr && member->kind == kNestElemKind && member->nestElem.definition != nullptr &&
                 member->nestElem.definition->kind == kComponentKind) {
        // Two shifts apply here: original (115,57) with the group at (100,50) and the member at
        // (10,5) gives local (5,2), and p is the sum of all three. Only members that place a
        // component are followed; an instance of a further group yields nothing.
        const Point& inner = member->nestElem.position;
        local = groupLocal - inner;
        found = SearchComponentElements(member->nestElem.definition, local, tol);
        p = position + inner + local;
      }
    }
  }
  if (found == nullptr) p = original;
  return found;
}

// Goes through the active set in its order and stops at the first line segment or arc with an end
// under the point. Full lines and circles are skipped, as they have no ends to snap to. `out` may
// be null and is written only on a hit.
int FindActiveElementAtPoint(DesignDatabase& doc, Point& p, double tol, Element** out) {
  for (int i = 0; i < doc.activeSet.count; ++i) {
    Element* e = doc.activeSet.entries[static_cast<std::size_t>(i)];
    if (e == nullptr) continue;
    int code = 0;
    if (e->kind == kLineKind && e->line.segment != 0) {
      code = SnapToLineEnd(e, p, tol, true);
    } else if (e->kind == kCircleKind && e->circle.arc != 0) {
      code = SnapToArcEnd(e, p, tol, true);
    }
    if (code == kPosStart || code == kPosEnd) {
      if (out != nullptr) *out = e;
      return 1;
    }
  }
  return 0;
}

// Looks through the design's nests in list order and returns the first marker of the kind, hidden
// or not. Kinds other than stop and start give null.
Element* FindComponentMarker(DesignDatabase& doc, int kind) {
  if (kind != kStopKind && kind != kStartKind) return nullptr;
  for (Element* nest = doc.first; nest != nullptr; nest = nest->next) {
    if (nest->kind != kNestKind) continue;
    for (Element* m = nest->nest.first; m != nullptr; m = m->next) {
      if (m->kind == kind) return m;
    }
  }
  return nullptr;
}

}  // namespace korv
