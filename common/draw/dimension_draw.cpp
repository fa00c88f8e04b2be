/*
 * Draws line, radius, diameter and angle dimensions from the points stored in the element.
 * DrawDimension picks a routine by kind; that routine works in axes laid along the dimension,
 * turns leaders, arc and arrow strokes into world points, and sends them through the view mapping
 * as pixel coordinates. The value comes last through ValueText, which does its own window test
 * before formatting. Style and number format come from the document in the shared drawing state,
 * so that must be set first; without one, default values serve. Pen and text colour are those the
 * caller left in the device context.
 */
#include "common/draw/dimension_draw.h"

#include <algorithm>
#include <cmath>

#include "common/annot/dimensions.h"
#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/geom/numeric.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// A frame whose u axis runs along a unit direction from an origin.
struct Frame2 {
  Point origin;
  Point axis;
  Point At(double u, double v) const {
    // v counts to the left of the axis: from origin (0, 0) with axis (0, 1), At(2, 1) gives (-1,
    // 2).
    return {origin.x + u * axis.x - v * axis.y, origin.y + u * axis.y + v * axis.x};
  }
};

void PixelLine(HDC dc, const Point& a, const Point& b) {
  const PixelPoint p = WorldToScreen(a);
  const PixelPoint q = WorldToScreen(b);
  DrawPixelLine(dc, p.x, p.y, q.x, q.y);
}

// Returns a reference into the document, or to a default style when none is set, so callers need
// no null check.
const DimensionStyle& Style() {
  static const DimensionStyle none;
  const DesignDatabase* design = Drawing().document;
  return design != nullptr ? design->dimensionStyle : none;
}

// The style holds the full opening of the arrow head in degrees; dividing by 360 halves it and
// turns it to radians, so 30 gives PI / 12, which is 15 degrees.
double HalfArrowAngle() { return Style().arrowAngle * PI / 360.0; }

// Whether a value's text box can reach the window of a full redraw. The box
// was measured in another font size than the view's: the box's own size
// around it allows for that.
bool ValueMayShow(const Point& lowerLeft, const Point& upperRight) {
  // The longer side serves as margin in both directions: a box 20 by 5 is widened by 20 on each
  // side.
  const double size = std::max(std::fabs(upperRight.x - lowerLeft.x), std::fabs(upperRight.y - lowerLeft.y));
  return BoxMayShow({std::min(lowerLeft.x, upperRight.x), std::min(lowerLeft.y, upperRight.y)},
                    {std::max(lowerLeft.x, upperRight.x), std::max(lowerLeft.y, upperRight.y)}, size);
}

// Whether any of the lines between these world points, or anything within
// `margin` of them, can reach the window of a full redraw.
bool LinesMayShow(const Point* ends, int count, double margin) {
  // The box starts from the first point, so count must be at least 1.
  Point lowerLeft = ends[0];
  Point upperRight = ends[0];
  for (int i = 1; i < count; ++i) WidenBox(lowerLeft, upperRight, ends[i]);
  return BoxMayShow(lowerLeft, upperRight, margin);
}

void ValueText(HDC dc, const Point& anchor, const Point& direction, const double box[4], double value, int kind,
               bool centred) {
  // A metafile gets the lines and arrows but no value.
  if (IsMetafileDC(dc)) return;
  // A value whose box lies off the window is not drawn: it is not formatted
  // either, which was much of the time of a redraw zoomed in.
  if (dc == nullptr || !ValueMayShow({box[0], box[1]}, {box[2], box[3]})) return;
  std::string text;
  FormatDimensionText(text, value, kind);
  DrawDimensionText(dc, WorldToScreen(anchor), direction, {box[0], box[1]}, {box[2], box[3]}, text, centred);
}

void DrawLineDimension(HDC dc, Element* dimension) {
  const DimLineData& d = dimension->dimLine;
  const double c = d.direction.x;
  const double s = d.direction.y;
  // u runs along the dimension and v across it, both measured from the world origin; world turns
  // them back, which holds only for a unit direction.
  auto u = [&](const Point& p) { return c * p.x + s * p.y; };
  auto v = [&](const Point& p) { return -s * p.x + c * p.y; };
  auto world = [&](double pu, double pv) { return Point{c * pu - s * pv, s * pu + c * pv}; };
  const DimensionStyle& style = Style();
  const double uF = u(d.firstPoint), vF = v(d.firstPoint);
  const double uS = u(d.secondPoint), vS = v(d.secondPoint);
  const double vN = v(d.anchor);
  // The sign points from the dimension line to the measured point's side. With vF 0, vN 10, offset
  // 1 and extension 2, kF is -1 and the leader runs from v 1 to v 12: clear of the point and past
  // the line.
  const double kF = vF <= vN ? -1.0 : 1.0;
  const double kS = vS <= vN ? -1.0 : 1.0;
  // The leaders and the dimension line; the arrow strokes lie within the
  // arrow's size of the dimension line's ends, along and across it. Nothing
  // is drawn, and the arrows not worked out, when none can reach the window.
  const Point lines[6] = {world(uF, vF - kF * style.leaderOffset), world(uF, vN - kF * style.leaderExtension),
                          world(uS, vS - kS * style.leaderOffset), world(uS, vN - kS * style.leaderExtension),
                          world(uF, vN),                           world(uS, vN)};
  if (LinesMayShow(lines, 6, (std::fabs(c) + std::fabs(s)) * std::fabs(style.arrowSize))) {
    for (int i = 0; i < 6; i += 2) PixelLine(dc, lines[i], lines[i + 1]);
    const double h = HalfArrowAngle();
    // The strokes trail from each tip towards the other end, so both heads point outwards
    // whichever point has the smaller u.
    const double dir = uF <= uS ? 1.0 : -1.0;
    const double along = style.arrowSize * std::cos(h);
    const double across = style.arrowSize * std::sin(h);
    PixelLine(dc, world(uF, vN), world(uF + dir * along, vN + across));
    PixelLine(dc, world(uF, vN), world(uF + dir * along, vN - across));
    PixelLine(dc, world(uS, vN), world(uS - dir * along, vN + across));
    PixelLine(dc, world(uS, vN), world(uS - dir * along, vN - across));
  }
  // Outside the test above, since the value can show while the lines are off the window.
  ValueText(dc, d.anchor, d.direction, d.textBox, d.value, kDimLineKind, true);
}

void DrawRadialDimension(HDC dc, Element* dimension, bool diameter) {
  DesignDatabase* design = Drawing().document;
  // Measured before the data is read below, so the drawing uses the values as they stand after the
  // call; without a document the stored ones serve.
  if (design != nullptr) {
    if (diameter) {
      MeasureDiameterDimension(*design, dimension);
    } else {
      MeasureRadiusDimension(*design, dimension);
    }
  }
  const DimRadiusData& d = dimension->dimRadius;
  const DimensionStyle& style = Style();
  const Frame2 f{d.centre, d.direction};
  const double r = diameter ? d.value / 2.0 : d.value;
  const Point rel{d.anchor.x - d.centre.x, d.anchor.y - d.centre.y};
  const double uA = rel.x * d.direction.x + rel.y * d.direction.y;
  const double vA = -rel.x * d.direction.y + rel.y * d.direction.x;
  const double s1 = uA <= 0 ? -1.0 : 1.0;
  // An anchor exactly on the circle counts as outside.
  const bool outside = std::fabs(uA) >= r;
  const double w = d.textPixels / 2.0 * View().mmPerPixelY;
  const double tU = s1 * r;
  double eU = 0.0;
  double eV = vA;
  const bool spanDiameter = diameter && !outside;
  // With the value inside the circle, a diameter line runs through the centre from one side to the
  // other and gets a head at both ends.
  if (spanDiameter) {
    eU = -s1 * r;
    eV = 0.0;
  } else {
    // The line ends past the far edge of the text. With r 10, w 2 and extension 1, an anchor at u
    // 15 gives 18 and a line from 18 to 10; one at u 5 gives 2 and a line from 2 to 10.
    eU = outside ? uA + s1 * (w + style.leaderExtension) : uA - s1 * (w + style.leaderExtension);
  }
  PixelLine(dc, f.At(eU, eV), f.At(tU, 0.0));
  const double h = HalfArrowAngle();
  const double along = style.arrowSize * std::cos(h);
  const double across = style.arrowSize * std::sin(h);
  const double dir = eU <= tU ? 1.0 : -1.0;
  PixelLine(dc, f.At(tU, 0.0), f.At(tU - dir * along, across));
  PixelLine(dc, f.At(tU, 0.0), f.At(tU - dir * along, -across));
  if (spanDiameter) {
    PixelLine(dc, f.At(eU, 0.0), f.At(eU + dir * along, across));
    PixelLine(dc, f.At(eU, 0.0), f.At(eU + dir * along, -across));
  }
  ValueText(dc, d.anchor, d.direction, d.textBox, d.value, diameter ? kDimDiameterKind : kDimRadiusKind, true);
}

void DrawAngleDimension(HDC dc, Element* dimension) {
  const DimAngleData& d = dimension->dimAngle;
  // Written as a negation so that a NaN radius is turned away along with zero and negative ones;
  // the divisions below need a positive radius.
  if (!(d.radius > 0.0)) return;
  const DimensionStyle& style = Style();
  const Point d1{(d.armStart.x - d.vertex.x) / d.radius, (d.armStart.y - d.vertex.y) / d.radius};
  const Point d2{(d.armEnd.x - d.vertex.x) / d.radius, (d.armEnd.y - d.vertex.y) / d.radius};
  const Point toAnchor{d.anchor.x - d.vertex.x, d.anchor.y - d.vertex.y};
  const int t = TurnDirection({d.armStart.x - d.vertex.x, d.armStart.y - d.vertex.y}, toAnchor,
                              {d.armEnd.x - d.vertex.x, d.armEnd.y - d.vertex.y});
  Point first = d.armStart;
  Point second = d.armEnd;
  // A negative turn moves the arc's ends: the one nearer the anchor goes to the anchor's direction
  // on the circle, to meet the value, and the other is turned by e away from its arm.
  if (t < 0) {
    // An angle in radians spanning twice the arrow size along the arc: size 3 on radius 30 gives
    // 0.2, an arc length of 6.
    const double e = 2.0 * style.arrowSize / d.radius;
    const double anchorDistance = std::hypot(toAnchor.x, toAnchor.y);
    const Point onArc = anchorDistance > 0.0
                            ? Point{d.vertex.x + toAnchor.x / anchorDistance * d.radius,
                                    d.vertex.y + toAnchor.y / anchorDistance * d.radius}
                            : d.armStart;
    if (PointDistance(d.armEnd, d.anchor) < PointDistance(d.armStart, d.anchor)) {
      RotatePointAbout(d.armStart, first, d.vertex, -e);
      second = onArc;
    } else {
      first = onArc;
      RotatePointAbout(d.armEnd, second, d.vertex, e);
    }
  }
  const PixelPoint topLeft = WorldToScreen({d.vertex.x - d.radius, d.vertex.y + d.radius});
  const PixelPoint bottomRight = WorldToScreen({d.vertex.x + d.radius, d.vertex.y - d.radius});
  const PixelPoint a = WorldToScreen(first);
  const PixelPoint b = WorldToScreen(second);
  DrawPixelArc(dc, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, a.x, a.y, b.x, b.y);
  const double h = HalfArrowAngle();
  const double along = style.arrowSize * std::cos(h);
  const double across = style.arrowSize * std::sin(h);
  const Frame2 f1{d.vertex, d1};
  const Frame2 f2{d.vertex, d2};
  // In these frames u is radial and v tangential, so the heads lie along the tangent; the two arms
  // take opposite signs, and t flips both.
  PixelLine(dc, f1.At(d.radius, 0.0), f1.At(d.radius + across, t * along));
  PixelLine(dc, f1.At(d.radius, 0.0), f1.At(d.radius - across, t * along));
  PixelLine(dc, f2.At(d.radius, 0.0), f2.At(d.radius + across, -t * along));
  PixelLine(dc, f2.At(d.radius, 0.0), f2.At(d.radius - across, -t * along));
  ValueText(dc, d.anchor, {1.0, 0.0}, d.textBox, RadiansToDegrees(d.angle), kDimAngleKind, false);
}

}  // namespace

void FormatDimensionText(std::string& out, double value, int kind) {
  // The range test relies on the line kind having the lowest value and the diameter kind the
  // highest of the four.
  if (kind < kDimLineKind || kind > kDimDiameterKind) return;
  DesignDatabase* design = Drawing().document;
  if (design != nullptr) {
    out = DimensionValueText(*design, value, kind);
    return;
  }
  DesignDatabase defaults;
  out = DimensionValueText(defaults, value, kind);
}

void DrawDimensionText(HDC dc, PixelPoint at, const Point& direction, const Point& boxLowerLeft,
                       const Point& boxUpperRight, const std::string& text, bool centred) {
  if (dc == nullptr) return;
  if (!ValueMayShow(boxLowerLeft, boxUpperRight)) return;
  const double angle = QuadrantAtan(direction.x, direction.y);
  HFONT font = CreateWorldFont(Style().textSize, angle);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const UINT oldAlign = SetTextAlign(dc, TA_BOTTOM | (centred ? TA_CENTER : TA_LEFT));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
  // The old font goes back first, because GDI must not delete a font that is still selected.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SetTextAlign(dc, oldAlign);
}

void DrawDimension(HDC dc, Element* dimension) {
  if (dc == nullptr || dimension == nullptr) return;
  switch (dimension->kind) {
    case kDimLineKind: DrawLineDimension(dc, dimension); break;
    case kDimRadiusKind: DrawRadialDimension(dc, dimension, false); break;
    case kDimAngleKind: DrawAngleDimension(dc, dimension); break;
    case kDimDiameterKind: DrawRadialDimension(dc, dimension, true); break;
    default: break;
  }
}

}  // namespace korv
