/*
 * Draws the holes of a set, each as a centre cross and the outline of the set's hole kind. The
 * shape's sizes come from the set, while position, angle and exclusion come from the single hole,
 * so one set of parameters serves the whole list. A list walk hands each hole to DrawHoleSet,
 * which culls it, picks the pen and then calls the drawer for the kind. HoleReach must cover
 * whatever the round drawer puts outside the hole, or culling would lose visible marks.
 */
#include "common/draw/hole_draw.h"

#include <algorithm>
#include <cmath>

#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/geom/numeric.h"
#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/ui/ui_resources.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

constexpr std::uint8_t kCornerRadius = 1;
constexpr std::uint8_t kCornerChamfer = 2;

// The hole's frame: offsets turned by the hole's angle about its centre.
struct HoleFrame {
  Point centre;
  double angle;
  // The offset is turned about the origin first and then moved to the centre, so shapes can be
  // described as if unturned and centred on zero.
  Point At(double x, double y) const {
    Point r{};
    RotateVector({x, y}, r, angle);
    return {centre.x + r.x, centre.y + r.y};
  }
};

void DrawRoundHole(HDC dc, const SetData& set, const Point& c) {
  const auto& round = set.params.hole.round;
  if (round.markOnly != 0) return;
  const double radius = round.diameter / 2.0;
  DrawCircleWorld(dc, c, radius);
  if (round.tapped != 0) {
    const double r = 1.2 * radius;
    // The tapped mark is a short arc from -15 to +15 degrees, 1.2 radii out: for a diameter of 10
    // it lies at radius 6. Arcs run counter-clockwise, so swapping the ends would draw the other
    // 330 degrees.
    const double a = PI / 12.0;
    DrawArcWorld(dc, c, {c.x + r * std::cos(-a), c.y + r * std::sin(-a)}, {c.x + r * std::cos(a), c.y + r * std::sin(a)},
                 r);
  }
  if (round.countersink != 0) DrawCircleWorld(dc, c, round.countersinkDiameter / 2.0);
}

void DrawSlot(HDC dc, const SetData& set, const HoleFrame& f) {
  const double h = set.params.hole.slot.centreDistance / 2.0;
  const double w = set.params.hole.slot.width / 2.0;
  DrawLineWorld(dc, f.At(h, -w), f.At(-h, -w));
  // The end caps are the outer halves of their circles.
  DrawArcWorld(dc, f.At(-h, 0), f.At(-h, w), f.At(-h, -w), w);
  DrawLineWorld(dc, f.At(-h, w), f.At(h, w));
  // Runs counter-clockwise from the lower to the upper end, which bulges away from the slot; the
  // left cap starts at its upper end for the same reason.
  DrawArcWorld(dc, f.At(h, 0), f.At(h, -w), f.At(h, w), w);
}

void DrawRectangleHole(HDC dc, const SetData& set, const HoleFrame& f) {
  const auto& rect = set.params.hole.rectangle;
  const double h = rect.length / 2.0;
  const double v = rect.height / 2.0;
  // Each side is shortened by the corner size at both ends. With length 100, height 60 and corner
  // 10 the bottom side runs from -40 to 40 and the right one from -20 to 20.
  const double r = rect.cornerType == 0 ? 0.0 : rect.cornerSize;
  DrawLineWorld(dc, f.At(r - h, -v), f.At(h - r, -v));
  DrawLineWorld(dc, f.At(h, r - v), f.At(h, v - r));
  DrawLineWorld(dc, f.At(h - r, v), f.At(r - h, v));
  DrawLineWorld(dc, f.At(-h, v - r), f.At(-h, r - v));
  if (r == 0.0) return;
  // Corners counter-clockwise: bottom-right, top-right, top-left, bottom-left.
  const double sx[4] = {1, 1, -1, -1};
  const double sy[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    // The end of the side before the corner and the start of the side after.
    Point from{};
    Point to{};
    // At bottom-right and top-left the side before the corner is horizontal, at the other two
    // vertical. With h 50, v 30 and r 10 the first corner goes from (40, -30) to (50, -20) about
    // (40, -20).
    if (sx[i] * sy[i] < 0) {
      from = f.At(sx[i] * (h - r), sy[i] * v);
      to = f.At(sx[i] * h, sy[i] * (v - r));
    } else {
      from = f.At(sx[i] * h, sy[i] * (v - r));
      to = f.At(sx[i] * (h - r), sy[i] * v);
    }
    if (rect.cornerType == kCornerRadius) {
      DrawArcWorld(dc, f.At(sx[i] * (h - r), sy[i] * (v - r)), from, to, r);
    } else if (rect.cornerType == kCornerChamfer) {
      DrawLineWorld(dc, from, to);
    }
  }
}

}  // namespace

void DrawHoleSet(HDC dc, const Element* setElement, const Element* hole, const Point& offset, bool flagged) {
  if (dc == nullptr || setElement == nullptr || hole == nullptr) return;
  const SetData& set = setElement->set;
  const SetElemData& h = hole->setElem;
  const Point c{h.position.x + offset.x, h.position.y + offset.y};
  // The element model keeps a hole's box in world corners (not relative to
  // the hole), so only the offset moves it.
  if (!BoxMayShow({h.lowerLeft.x + offset.x, h.lowerLeft.y + offset.y},
                  {h.upperRight.x + offset.x, h.upperRight.y + offset.y}, HoleReach(set))) {
    return;
  }
  UiPens& pens = Pens();
  HPEN pen = nullptr;
  // The erase pen goes first, so a flagged hole is painted over whatever the set's display state
  // is.
  if (flagged) {
    pen = pens.ErasePen;
  } else if (set.showExcluded == 0) {
    pen = CurrentPens().outlinePen;
  } else {
    pen = h.excluded != 0 ? pens.SetExcludedPen : pens.ActivePen;
  }
  SelectObject(dc, pen);
  if (h.excluded != 0 && set.showExcluded == 0 && !flagged) return;
  const HoleFrame frame{c, DegreesToRadians(h.angle)};
  DrawPointCross(dc, c);
  switch (set.params.holeKind) {
    case 1: DrawRoundHole(dc, set, c); break;
    case 2: DrawSlot(dc, set, frame); break;
    case 3: DrawRectangleHole(dc, set, frame); break;
    default: break;
  }
}

// The result is the excess over the hole's own radius, as the hole's box is widened by it. A
// tapped hole of diameter 10 gives 1; a countersink of 16 raises that to 3, while one smaller than
// the hole adds nothing.
double HoleReach(const SetData& set) {
  if (set.params.holeKind != 1) return 0.0;
  const auto& round = set.params.hole.round;
  if (round.markOnly != 0) return 0.0;
  // The tapped mark is an arc at 1.2 times the radius; the countersink a
  // circle of its own diameter.
  const double radius = std::fabs(round.diameter / 2.0);
  double reach = round.tapped != 0 ? 0.2 * radius : 0.0;
  if (round.countersink != 0) reach = std::max(reach, std::fabs(round.countersinkDiameter / 2.0) - radius);
  return reach;
}

void DrawHoleSets(HDC dc, const Element* set, const Point& offset) {
  if (dc == nullptr || set == nullptr) return;
  for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    DrawHoleSet(dc, set, hole, offset, false);
    // The set's last hole ends the walk even if further elements are linked behind it.
    if (hole == set->set.last) break;
  }
}

void DrawFlaggedHoleSets(HDC dc, const Element* set, const Point& offset) {
  if (dc == nullptr || set == nullptr) return;
  for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    if (hole->setElem.excluded != 0) DrawHoleSet(dc, set, hole, offset, true);
    if (hole == set->set.last) break;
  }
}

}  // namespace korv
