/*
 * Toggles the selection of the elements a dragged box touches by running a hit test on each
 * element of the design. ActivateBoxedElements puts the two corners in order and walks the element
 * list, and IsElementInBox picks the test by kind. Containers first compare their stored extents
 * with the box and go down to their parts when that leaves the answer open. Texts, markers and
 * dimension boxes are reduced to four line segments. The tests return 1 for a hit and 0 for a miss
 * and keep no state between calls.
 */
#include "common/edit/box_select.h"

#include <algorithm>
#include <utility>

#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/point_math.h"

namespace korv {

namespace {

// A point exactly on an edge counts as outside here, while Overlaps and InsideInclusive accept
// edges.
bool StrictlyInside(const Point& p, const Point& min, const Point& max) {
  return min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y;
}

bool Overlaps(const Point& ll, const Point& ur, const Point& min, const Point& max) {
  return !(ur.y < min.y || ll.y > max.y || ur.x < min.x || ll.x > max.x);
}

bool InsideInclusive(const Point& ll, const Point& ur, const Point& min, const Point& max) {
  return ll.x >= min.x && ur.x <= max.x && ll.y >= min.y && ur.y <= max.y;
}

// Extents test of a boxed container: -1 undecided, 0 out, 1 in.
int ExtentsTest(const Point& lowerLeft, const Point& upperRight, const Point& min, const Point& max,
                const Point& offset) {
  // For a stored box (0,0)-(4,4) at offset (10,10), the test uses (10,10)-(14,14). A selection box
  // (9,9)-(20,20) gives 1, (15,9)-(20,20) gives 0, and (12,9)-(20,20) gives -1, so the caller must
  // look at the parts.
  Point ll = lowerLeft + offset;
  Point ur = upperRight + offset;
  if (!Overlaps(ll, ur, min, max)) return 0;
  if (StrictlyInside(ll, min, max) && StrictlyInside(ur, min, max)) return 1;
  return -1;
}

// The rectangle through four corners (in side order) tested side by side.
int RectangleInBox(const Point corners[4], const Point& min, const Point& max,
                   const Point& offset) {
  // Only the sides are tested, so a rectangle that surrounds the whole selection box without a
  // side touching it gives 0.
  for (int i = 0; i < 4; ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % 4];
    // SetLineFromPoints supplies the direction of the side, which LineCrossesBox needs to project
    // points onto it.
    LineData side{};
    SetLineFromPoints(side, a, b);
    side.segment = 1;
    if (IsLineInBox(side, true, a, b, min, max, offset) != 0) return 1;
  }
  return 0;
}

int FramedInBox(const Point& position, double left, double bottom, double right, double top,
                const Point& min, const Point& max, const Point& offset) {
  // The frame values are distances from position, and the corners must follow each other round the
  // frame, or RectangleInBox would test diagonals as sides.
  Point corners[4] = {{position.x + left, position.y + bottom},
                      {position.x + right, position.y + bottom},
                      {position.x + right, position.y + top},
                      {position.x + left, position.y + top}};
  return RectangleInBox(corners, min, max, offset);
}

// The four numbers are x and y of one corner, then x and y of the opposite one. They are already
// in drawing coordinates, so the offset is zero.
int TextBoxInBox(const double box[4], const Point& min, const Point& max) {
  Point corners[4] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
  return RectangleInBox(corners, min, max, {0, 0});
}

bool Between(double v, double a, double b) { return std::min(a, b) < v && v < std::max(a, b); }

}  // namespace

void ActivateBoxedElements(DrawSink* dc, DesignDatabase& design, unsigned keys,
                           const Point& corner1, const Point& corner2) {
  StatusSink* status = design.program != nullptr ? design.program->status : nullptr;
  if (status != nullptr) status->SetWaitCursor(true);
  // The drag may run in any direction: corners (10,2) and (3,8) become min (3,2) and max (10,8).
  // The tests rely on this order.
  Point min{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y)};
  Point max{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y)};
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (IsElementInBox(e, min, max) != 0) {
      if (IsElementActive(e)) {
        // A touched element that is already selected is dropped, with or without Shift. Shift
        // matters for the untouched ones: it keeps their selection, which is otherwise cleared.
        RemoveFromActiveSet(dc, design, e);
      } else {
        AddToActiveSet(dc, design, e, false);
      }
    } else if ((keys & kMouseKeyShift) == 0) {
      RemoveFromActiveSet(dc, design, e);
    }
  }
  if (status != nullptr) status->SetWaitCursor(false);
}

// Kinds without a case cannot be hit by a box. A profile or hole set with a non-zero users count
// is refused here, but IsComponentInBox still tests such parts through its targets, without
// looking at users.
int IsElementInBox(Element* e, const Point& min, const Point& max) {
  const Point origin{0, 0};
  switch (e->kind) {
    case kPointKind:
      return StrictlyInside(e->point.position, min, max) ? 1 : 0;
    case kLineKind:
      // The hidden check stands here and not in IsLineInBox, so hidden geometry that serves as the
      // base of a profile is still tested by IsProfileInBox.
      if (e->hidden != 0) return 0;
      return IsLineInBox(e->line, e->line.segment != 0, e->line.start, e->line.end, min, max, origin);
    case kCircleKind:
      if (e->hidden != 0) return 0;
      return IsArcInBox(e->circle, e->circle.arc != 0, e->circle.start, e->circle.end, min, max,
                        origin);
    case kProfileKind:
      return e->profile.users == 0 ? IsProfileInBox(e, min, max, origin) : 0;
    case kComponentKind:
      return IsComponentInBox(e, min, max, origin);
    case kNestElemKind:
      return IsInstanceInBox(e, min, max);
    case kTextKind:
      return IsTextInBox(e, min, max, origin);
    case kHeadSpacingKind:
      return IsHeadSpacingInBox(e, min, max, origin);
    case kStopKind:
    case kStartKind:
      return IsMarkerInBox(e, min, max, origin);
    case kDimLineKind:
      return IsLineDimensionInBox(e, min, max);
    case kDimRadiusKind:
    case kDimDiameterKind:
      return IsRadiusDimensionInBox(e, min, max);
    case kDimAngleKind:
      return IsAngleDimensionInBox(e, min, max);
    case kIcmKind:
      return IsMoveInBox(e, min, max);
    case kSetKind:
      return e->set.users == 0 ? IsSetInBox(e, min, max, origin) : 0;
    default:
      return 0;
  }
}

// Finds one point where the endless line meets the box edge, then checks that a segment reaches
// it. One point is enough when both ends lie outside: the segment then covers either the whole
// stretch inside the box or none of it. IsLineInBox deals with ends inside beforehand.
int LineCrossesBox(const LineData& line, bool isSegment, const Point& p1, const Point& p2,
                   const Point& min, const Point& max) {
  Point crossing{};
  double dy = p2.y - p1.y;
  // A horizontal line has no dx/dy, so it is handled apart. It meets the left edge at its own
  // height.
  if (dy == 0.0) {
    double y = p1.y;
    if (y > max.y || y < min.y) return 0;
    crossing = {min.x, y};
  } else {
    // k is x per unit of y. For (0,0)-(10,20) and the box (2,2)-(6,6), k is 0.5 and xTop is 3, so
    // the crossing is (3,6).
    double k = (p2.x - p1.x) / dy;
    double xTop = (max.y - p1.y) * k + p1.x;
    double xBottom = (min.y - p1.y) * k + p1.x;
    if (min.x <= xTop && xTop <= max.x) {
      crossing = {xTop, max.y};
    } else if (min.x <= xBottom && xBottom <= max.x) {
      crossing = {xBottom, min.y};
    } else {
      // A vertical line that missed the top and bottom edges lies beside the box, and k would be a
      // zero divisor below. Any other line that still passes through the box must cross both the
      // left and the right edge, so testing the left one is enough.
      if (k == 0.0) return 0;
      double yLeft = (min.x - p1.x) / k + p1.y;
      if (!(min.y <= yLeft && yLeft <= max.y)) return 0;
      crossing = {min.x, yLeft};
    }
  }
  if (!isSegment) return 1;
  // Positions are compared as distances along the line's direction. Only cos and sin of line are
  // used, so the line may stay unshifted while p1 and p2 already carry the offset.
  double t = crossing.x * line.cos + crossing.y * line.sin;
  double t1 = p1.x * line.cos + p1.y * line.sin;
  double t2 = p2.x * line.cos + p2.y * line.sin;
  return (std::min(t1, t2) <= t && t <= std::max(t1, t2)) ? 1 : 0;
}

int IsLineInBox(const LineData& line, bool isSegment, Point p1, Point p2, const Point& min,
                const Point& max, const Point& offset) {
  p1 = p1 + offset;
  p2 = p2 + offset;
  if (isSegment && (StrictlyInside(p1, min, max) || StrictlyInside(p2, min, max))) return 1;
  return LineCrossesBox(line, isSegment, p1, p2, min, max);
}

// The arc flag and the ends come as arguments because IsProfileInBox may treat the base circle
// differently from what is stored in it.
int IsArcInBox(const CircleData& circle, bool isArc, const Point& start, const Point& end,
               const Point& min, const Point& max, const Point& offset) {
  Point ll{};
  Point ur{};
  if (!isArc) {
    ll = {circle.centre.x - circle.radius, circle.centre.y - circle.radius};
    ur = {circle.centre.x + circle.radius, circle.centre.y + circle.radius};
  } else {
    ll = kEmptyBoxLowerLeft;
    ur = kEmptyBoxUpperRight;
    GrowBoxByArc(circle.centre, start, end, circle.radius, ll, ur);
  }
  ll = ll + offset;
  ur = ur + offset;
  if (!Overlaps(ll, ur, min, max)) return 0;
  // A curve wholly within the box crosses no side, so it has to be accepted before the side tests.
  // A circle that surrounds the box crosses none either and ends as 0.
  if (InsideInclusive(ll, ur, min, max)) return 1;
  // The offset is applied to a local copy, since the circle may belong to a definition placed in
  // several positions.
  CircleData moved = circle;
  moved.arc = isArc ? 1 : 0;
  moved.centre = circle.centre + offset;
  moved.start = start + offset;
  moved.end = end + offset;
  const Point corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  for (int i = 0; i < 4; ++i) {
    LineData side{};
    SetLineFromPoints(side, corners[i], corners[(i + 1) % 4]);
    side.segment = 1;
    Point at = corners[i];
    if (IntersectLineArc(side, moved, at) == kCrossOnSpans) return 1;
  }
  return 0;
}

int IsProfileInBox(const Element* profile, const Point& min, const Point& max,
                   const Point& offset) {
  const ProfileData& p = profile->profile;
  int quick = ExtentsTest(p.lowerLeft, p.upperRight, min, max, offset);
  if (quick >= 0) return quick;
  if (p.first == nullptr) return 0;
  // An element stores only where it ends, so its start is the end of the one before, and the first
  // starts where the last ends. Destinations A, B, C give the pieces C-A, A-B and B-C.
  Point start = p.last->pfElem.destination;
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    const Element* base = e->pfElem.base;
    const Point& destination = e->pfElem.destination;
    if (base != nullptr && base->kind == kLineKind) {
      if (IsLineInBox(base->line, true, start, destination, min, max, offset) != 0) return 1;
    } else if (base != nullptr && base->kind == kCircleKind) {
      Point a = start;
      Point b = destination;
      // With a direction other than 1 the path runs along the arc from its end to its start, so
      // the ends are exchanged before the arc test.
      if (e->pfElem.direction != 1) std::swap(a, b);
      // A profile of one element has the same start and destination; its circle is tested as a
      // full circle.
      if (IsArcInBox(base->circle, p.count > 1, a, b, min, max, offset) != 0) return 1;
    }
    // The start moves on even when the element had no usable base, otherwise the next piece would
    // begin at the wrong point.
    start = destination;
    if (e == p.last) break;
  }
  return 0;
}

// A hole counts by its position alone, not by its size, and an excluded hole is never hit.
int IsHoleInBox(const Element* hole, const Point& min, const Point& max, const Point& offset) {
  return hole->setElem.excluded == 0 && StrictlyInside(hole->setElem.position + offset, min, max)
             ? 1
             : 0;
}

int IsSetInBox(const Element* set, const Point& min, const Point& max, const Point& offset) {
  int quick = ExtentsTest(set->set.lowerLeft, set->set.upperRight, min, max, offset);
  if (quick >= 0) return quick;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) {
    if (IsHoleInBox(h, min, max, offset) != 0) return 1;
    if (h == set->set.last) break;
  }
  // A box lying in the gap between holes overlaps the extents but still misses the set.
  return 0;
}

int IsComponentInBox(const Element* component, const Point& min, const Point& max,
                     const Point& offset) {
  const ComponentData& c = component->cmp;
  int quick = ExtentsTest(c.lowerLeft, c.upperRight, min, max, offset);
  if (quick >= 0) return quick;
  for (const Element* ce = c.first; ce != nullptr; ce = ce->next) {
    const Element* target = ce->cmpElem.target;
    if (target != nullptr && target->kind == kSetKind) {
      if (IsSetInBox(target, min, max, offset) != 0) return 1;
    } else if (target != nullptr && target->kind == kProfileKind) {
      if (IsProfileInBox(target, min, max, offset) != 0) return 1;
    }
    if (ce == c.last) break;
  }
  return 0;
}

int IsInstanceInBox(Element* instance, const Point& min, const Point& max) {
  NestElemData& n = instance->nestElem;
  // The instance's extents are stored relative to its position, so the position serves as the
  // offset.
  int quick = ExtentsTest(n.lowerLeftOffset, n.upperRightOffset, min, max, n.position);
  if (quick >= 0) return quick;
  Element* definition = n.definition;
  if (definition == nullptr) return 0;
  RefreshInstance(instance);
  if (definition->kind == kGroupKind) return IsGroupInBox(definition, min, max, n.position);
  if (definition->kind == kComponentKind) {
    return IsComponentInBox(definition, min, max, n.position);
  }
  return 0;
}

int IsGroupInBox(Element* group, const Point& min, const Point& max, const Point& offset) {
  // The box is moved into the group's coordinates instead of moving the members, because
  // IsInstanceInBox and IsMoveInBox take no offset. Box (100,50)-(120,70) with offset (90,40)
  // becomes (10,10)-(30,30). Nested groups repeat this step at each level.
  Point localMin{min.x - offset.x, min.y - offset.y};
  Point localMax{max.x - offset.x, max.y - offset.y};
  const Point origin{0, 0};
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    int hit = 0;
    switch (m->kind) {
      case kNestElemKind:
        hit = IsInstanceInBox(m, localMin, localMax);
        break;
      case kTextKind:
        hit = IsTextInBox(m, localMin, localMax, origin);
        break;
      case kStopKind:
        hit = IsMarkerInBox(m, localMin, localMax, origin);
        break;
      case kIcmKind:
        hit = IsMoveInBox(m, localMin, localMax);
        break;
      default:
        break;
    }
    if (hit != 0) return 1;
    if (m == group->group.last) break;
  }
  return 0;
}

int IsTextInBox(const Element* text, const Point& min, const Point& max, const Point& offset) {
  const TextData& t = text->textData;
  // Sides corner 1 → 2 → 4 → 3 → 1 of bottom-left, bottom-right, top-left,
  // top-right.
  Point corners[4] = {t.bottomLeft, t.bottomRight, t.topRight, t.topLeft};
  // The stored corners are relative to the text's position, so both position and offset are added.
  return RectangleInBox(corners, min, max, t.position + offset);
}

int IsHeadSpacingInBox(const Element* marker, const Point& min, const Point& max,
                       const Point& offset) {
  const HeadSpacingData& h = marker->headSpacing;
  return FramedInBox(h.position, h.frameLeft, h.frameBottom, h.frameRight, h.frameTop, min, max,
                     offset);
}

int IsMarkerInBox(const Element* marker, const Point& min, const Point& max, const Point& offset) {
  const MarkerData& m = marker->marker;
  return FramedInBox(m.position, m.frameLeft, m.frameBottom, m.frameRight, m.frameTop, min, max,
                     offset);
}

// Dimensions are hit through the box of their text; their lines and arcs are not looked at.
int IsLineDimensionInBox(const Element* dimension, const Point& min, const Point& max) {
  return TextBoxInBox(dimension->dimLine.textBox, min, max);
}

int IsRadiusDimensionInBox(const Element* dimension, const Point& min, const Point& max) {
  return TextBoxInBox(dimension->dimRadius.textBox, min, max);
}

int IsAngleDimensionInBox(const Element* dimension, const Point& min, const Point& max) {
  return TextBoxInBox(dimension->dimAngle.textBox, min, max);
}

int IsMoveInBox(const Element* move, const Point& min, const Point& max) {
  auto inside = [&](const Point& p) {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
  };
  const Point& s = move->icm.start;
  const Point& e = move->icm.end;
  if (inside(s) || inside(e)) return 1;
  // Ordering the ends by x lets the tests below assume a.x <= b.x.
  Point a = s.x <= e.x ? s : e;
  Point b = s.x <= e.x ? e : s;
  if (a.y == b.y) {
    return (a.x <= min.x && b.x >= max.x && min.y <= a.y && a.y < max.y) ? 1 : 0;
  }
  if (a.x == b.x) {
    return (std::min(a.y, b.y) <= min.y && std::max(a.y, b.y) >= max.y && min.x <= a.x &&
            a.x <= max.x)
               ? 1
               : 0;
  }
  // Neither divisor can be zero, as horizontal and vertical moves have returned above. For
  // (0,0)-(10,20) and the box (2,2)-(6,6), slope is 2, and at y = 6 the move is at x = 3, a hit.
  double slope = (b.y - a.y) / (b.x - a.x);
  for (double y : {max.y, min.y}) {
    if (!Between(y, a.y, b.y)) continue;
    double x = a.x + (y - a.y) / slope;
    if (min.x <= x && x <= max.x) return 1;
  }
  // A flat slanted move can pass through the left and right edges without reaching the top or
  // bottom one within the box.
  for (double x : {min.x, max.x}) {
    if (!(a.x <= x && x <= b.x)) continue;
    double y = a.y + (x - a.x) * slope;
    if (min.y <= y && y <= max.y) return 1;
  }
  return 0;
}

}  // namespace korv
