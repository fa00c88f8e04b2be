/*
 * Draws profiles as chains of pieces, a piece normally starting where the previous one ended, and
 * adds cutting-direction arrows. DrawProfile picks pens from the shared triple, sends the chain
 * through DrawProfileSegment and then walks it again for arrows; a chain still being built gets
 * its first and last pieces from DrawMarkedSegment instead. Arrow placement counts in the shared
 * drawing state, so the counter is reset before a walk and asked once per piece in chain order.
 * DrawMemberElements fills the triple and feeds a component's profiles through the same path.
 */
#include "common/draw/profile_draw.h"

#include <cmath>

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/hole_draw.h"
#include "common/draw/primitives.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/element.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// In own-direction mode the stored directions are used as they are; in normal mode the area's sign
// and the sense may flip them. stopBefore ends the walk ahead of a piece that should carry no
// arrow.
void DrawArrowsOf(HDC dc, const Element* profile, std::int8_t sense, bool mirror, std::int8_t mode,
                  const Point& offset, const Element* stopBefore) {
  if (!Switches().showCuttingDirection) return;
  if (mode != kProfileModeNormal && mode != kProfileModeOwnDirection) return;
  ResetArrowPlacement();
  const ArrowHeadPosition head = Switches().arrowHead;
  // An area sign of 1 with sense 1 gives s = -1, so a piece with direction 1 gets an arrow against
  // its base element's own direction. A sense of 0 gives s = 0, and the barbs shrink to the tip.
  const int s = mode == kProfileModeOwnDirection ? 1 : -(SignOf(profile->profile.area) * sense);
  for (const Element* e = profile->profile.first; e != nullptr && e != stopBefore; e = e->next) {
    if (AcceptArrow(profile, e)) DrawArrowHead(dc, e->pfElem.base, e->pfElem.direction * s, mirror, head, offset);
    if (e == profile->profile.last) break;
  }
}

}  // namespace

// The flag persists between calls and affects secondary profiles only.
void SetAltProfilePen(bool on) { Drawing().altProfilePen = on; }

void ResetArrowPlacement() { Drawing().arrowCounter = 1; }

// The up-to-N case changes the shared counter, so asking twice about one piece would shift the
// arrows that follow.
bool AcceptArrow(const Element* profile, const Element* element) {
  switch (Switches().arrowPlacement) {
    case ArrowPlacement::kFirstElement: return element == profile->profile.first;
    case ArrowPlacement::kAllElements: return true;
    case ArrowPlacement::kUpToN: {
      const int n = Switches().arrowPlaces;
      // No places asked for: no arrows (instead of dividing by zero).
      if (n <= 0) return false;
      // Integer division gives the stride. With 10 pieces and n = 3, k is 3: the counter refuses
      // at 1 and 2, accepts at 3 and restarts, so pieces 3, 6 and 9 get arrows. With fewer pieces
      // than places k is 0 and each piece is accepted.
      const int k = profile->profile.count / n;
      int& counter = Drawing().arrowCounter;
      if (k <= counter) {
        counter = 1;
        return true;
      }
      ++counter;
      return false;
    }
  }
  return false;
}

// Turns u to either side by the configured (dx, dy) and subtracts the result, so the barbs trail
// behind the tip. For u = (1, 0) they end at tip - (dx, dy) and tip - (dx, -dy). Their length
// follows that of u, which should therefore be a unit vector.
void DrawArrowBarbs(HDC dc, const Point& tip, const Point& u) {
  const DirectionArrowRecord& arrow = ProgramConfiguration().user.DirectionArrow;
  const double c = arrow.dx;
  const double s = arrow.dy;
  DrawLineWorld(dc, tip, {tip.x - (c * u.x - s * u.y), tip.y - (s * u.x + c * u.y)});
  DrawLineWorld(dc, tip, {tip.x - (c * u.x + s * u.y), tip.y - (-s * u.x + c * u.y)});
}

void DrawArrowHead(HDC dc, const Element* base, int d, bool mirror, ArrowHeadPosition position,
                   const Point& offset) {
  if (dc == nullptr || base == nullptr) return;
  Point tip{};
  Point u{};
  if (base->kind == kLineKind) {
    const LineData& l = base->line;
    u = {d * l.cos, d * l.sin};
    switch (position) {
      // Start and end are meant along the travel: with d = -1 the travel begins at the line's
      // stored end.
      case ArrowHeadPosition::kAtStart: tip = d == 1 ? l.start : l.end; break;
      case ArrowHeadPosition::kAtMidpoint: MidPoint(tip, l.start, l.end); break;
      case ArrowHeadPosition::kAtEnd: tip = d == 1 ? l.end : l.start; break;
    }
  } else if (base->kind == kCircleKind) {
    const CircleData& c = base->circle;
    if (c.arc == 0) {
      // A full circle has no ends, so the position setting is ignored and the arrow sits at the
      // point of largest x.
      tip = {c.centre.x + c.radius, c.centre.y};
    } else {
      switch (position) {
        case ArrowHeadPosition::kAtStart: tip = d == 1 ? c.start : c.end; break;
        case ArrowHeadPosition::kAtEnd: tip = d == 1 ? c.end : c.start; break;
        case ArrowHeadPosition::kAtMidpoint:
          // Mirroring matters here alone: it swaps the order in which the arc's ends are handed to
          // ArcMidPoint.
          if (mirror) {
            ArcMidPoint(c, c.start, c.end, tip);
          } else {
            ArcMidPoint(c, c.end, c.start, tip);
          }
          break;
      }
    }
    // Guards the division below; written this way round, the test also rejects a NaN radius.
    if (!(c.radius > 0.0)) return;
    // The tangent is the radius vector turned a quarter, counter-clockwise for d = 1. At the point
    // of largest x this gives u = (0, d).
    u = {d * -(tip.y - c.centre.y) / c.radius, d * (tip.x - c.centre.x) / c.radius};
  } else {
    return;  // a fixed end has no direction
  }
  // The offset is added last because the tangent was worked out from the centre without it.
  DrawArrowBarbs(dc, tip + offset, u);
}

void DrawProfileSegment(HDC dc, const Element* element, const Point& start, const Point& end, const Point& offset,
                        bool fixedEndAsCircle) {
  if (dc == nullptr || element == nullptr) return;
  const Element* base = element->pfElem.base;
  if (base == nullptr) return;
  HGDIOBJ previous = nullptr;
  const bool preCut = element->pfElem.preCut != 0;
  // The pre-cut pen is borrowed for this piece and put back at the end, so the next piece finds
  // the profile's pen selected.
  if (preCut) previous = SelectObject(dc, CurrentPens().preCutPen);
  const Point s = start + offset;
  const Point e = end + offset;
  switch (base->kind) {
    case kPointKind:
      if (fixedEndAsCircle) {
        // The world radius shrinks as the scale grows: 5 at scale 1, 0.5 at scale 10.
        DrawCircleWorld(dc, s, 5.0 / View().scale);
      } else {
        DrawPointCross(dc, s);
      }
      break;
    case kLineKind: DrawLineWorld(dc, s, e); break;
    case kCircleKind: {
      const CircleData& c = base->circle;
      const Point centre = c.centre + offset;
      // Ends that coincide in both x and y mean a full circle, which start and end alone could not
      // tell from an empty arc.
      if (std::fabs(s.x - e.x) >= kCoincidenceTolerance || std::fabs(s.y - e.y) >= kCoincidenceTolerance) {
        // DrawArcWorld runs counter-clockwise, so a piece travelled the other way passes its ends
        // swapped.
        if (element->pfElem.direction == -1) {
          DrawArcWorld(dc, centre, e, s, c.radius);
        } else {
          DrawArcWorld(dc, centre, s, e, c.radius);
        }
      } else {
        DrawCircleWorld(dc, centre, c.radius);
      }
      break;
    }
    default: break;
  }
  if (preCut) SelectObject(dc, previous);
}

// Leaves its last pen selected, so the caller must select its own again before drawing on. With
// split, the first half of the travel takes the outline pen and the second the lead pen.
void DrawMarkedSegment(HDC dc, const Element* base, const Point& start, const Point& end, std::int8_t direction,
                       bool split) {
  if (dc == nullptr || base == nullptr) return;
  const PenTriple& pens = CurrentPens();
  switch (base->kind) {
    case kPointKind:
      SelectObject(dc, pens.outlinePen);
      if (split) {
        DrawPointCross(dc, start);
      } else {
        DrawCircleWorld(dc, start, 2.5 / View().scale);
      }
      break;
    case kLineKind:
      SelectObject(dc, pens.outlinePen);
      if (!split) {
        DrawLineWorld(dc, start, end);
      } else {
        Point mid{};
        MidPoint(mid, start, end);
        DrawLineWorld(dc, start, mid);
        SelectObject(dc, pens.leadPen);
        DrawLineWorld(dc, mid, end);
      }
      break;
    case kCircleKind: {
      const CircleData& c = base->circle;
      Point a = start;
      Point b = end;
      if (direction == -1) std::swap(a, b);
      if (!split) {
        SelectObject(dc, pens.outlinePen);
        DrawArcWorld(dc, c.centre, a, b, c.radius);
      } else {
        Point mid{};
        ArcMidPoint(c, a, b, mid);
        // For direction -1 the ends were swapped above, so a to mid is the second half of the
        // travel and the pens swap too.
        SelectObject(dc, direction == 1 ? pens.outlinePen : pens.leadPen);
        DrawArcWorld(dc, c.centre, a, mid, c.radius);
        SelectObject(dc, direction == 1 ? pens.leadPen : pens.outlinePen);
        DrawArcWorld(dc, c.centre, mid, b, c.radius);
      }
      break;
    }
    default: break;
  }
}

// Writes to preCutPen go into the shared triple and outlast the call.
void DrawProfile(HDC dc, Element* profile, const Point& offset, bool secondary, std::int8_t sense, bool mirror,
                 std::int8_t mode) {
  if (dc == nullptr || profile == nullptr || profile->profile.first == nullptr) return;
  PenTriple& pens = CurrentPens();
  if (!secondary) {
    if (mode == kProfileModeLeadPen) {
      SelectObject(dc, pens.leadPen);
      pens.preCutPen = pens.leadPen;
    } else {
      SelectObject(dc, pens.outlinePen);
    }
  } else if (Drawing().altProfilePen) {
    SelectObject(dc, Pens().ComponentThinPen);
    pens.preCutPen = Pens().ComponentThinPen;
  } else {
    SelectObject(dc, pens.leadPen);
    pens.preCutPen = pens.leadPen;
  }

  const ProfileData& p = profile->profile;
  if ((p.flags & kProfileComplete) != 0) {
    Element* head = p.first;
    Point previousEnd{};
    Element* e = head;
    if ((p.flags & kProfileOpen) != 0) {
      DrawProfileSegment(dc, head, p.startPoint, head->pfElem.destination, offset, true);
      previousEnd = head->pfElem.destination;
      e = head == p.last ? nullptr : head->next;
    } else {
      // A closed chain has no separate start: its first piece begins where the last one ends.
      previousEnd = p.last->pfElem.destination;
    }
    for (; e != nullptr; e = e->next) {
      if (!(mode == kProfileModePreCutOnly && e->pfElem.preCut == 0)) {
        DrawProfileSegment(dc, e, previousEnd, e->pfElem.destination, offset, false);
      }
      // Advanced even for pieces skipped in pre-cut-only mode, or the next drawn piece would start
      // at the wrong point.
      previousEnd = e->pfElem.destination;
      if (e == p.last) break;
    }
    DrawArrowsOf(dc, profile, sense, mirror, mode, offset, nullptr);
    return;
  }

  // A profile being built: the chain's start and its running end are marked.
  Element* head = p.first;
  if (p.count >= 2 && head != p.last) {
    DrawMarkedSegment(dc, head->pfElem.base, p.startPoint, head->pfElem.destination, head->pfElem.direction, false);
    // DrawMarkedSegment may have left another pen selected.
    SelectObject(dc, pens.outlinePen);
    Element* previous = head;
    for (Element* e = head->next; e != nullptr && e != p.last; e = e->next) {
      DrawProfileSegment(dc, e, previous->pfElem.destination, e->pfElem.destination, offset, false);
      previous = e;
    }
    DrawArrowsOf(dc, profile, sense, mirror, mode, offset, p.last);
    Element* tail = p.last;
    // The whole base element goes down first, and the part used so far is then marked over it.
    DrawElement(dc, tail->pfElem.base, Pens().ElementPen);
    DrawMarkedSegment(dc, tail->pfElem.base, previous->pfElem.destination, tail->pfElem.destination,
                      tail->pfElem.direction, true);
  } else {
    DrawElement(dc, head->pfElem.base, pens.leadPen);
  }
}

void DrawMemberElements(HDC dc, Element* element) {
  if (dc == nullptr || element == nullptr) return;
  if (element->kind == kProfileKind) {
    for (Element* e = element->profile.first; e != nullptr; e = e->next) {
      DrawElement(dc, e->pfElem.base, nullptr);
      if (e == element->profile.last) break;
    }
    return;
  }
  if (element->kind != kComponentKind) return;
  UiPens& pens = Pens();
  PenTriple& triple = CurrentPens();
  // Replaces the shared triple, which keeps these pens after the call apart from the hole-set swap
  // undone below.
  triple = {pens.ProfilePen, pens.ProfileDotPen, pens.ProfileDashPen};
  for (Element* m = element->cmp.first; m != nullptr; m = m->next) {
    if (m->cmpElem.role == kRoleHoleSet) {
      triple.outlinePen = pens.SetPen;
      DrawHoleSets(dc, m->cmpElem.target, {0.0, 0.0});
      triple.outlinePen = pens.ProfilePen;
    } else {
      // The sense of 0 makes the arrow direction zero, as worked out in DrawArrowsOf.
      DrawProfile(dc, m->cmpElem.target, {0.0, 0.0}, false, 0, true, kProfileModeNormal);
    }
    if (m == element->cmp.last) break;
  }
}

}  // namespace korv
