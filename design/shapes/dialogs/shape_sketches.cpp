/*
 * Draws the schematic pictures in the shape dialogs from the current parameters. Each sketch
 * starts with Begin, which clears the area and returns a canvas that maps a 0..100 square onto the
 * pixel rectangle; all later drawing goes through that canvas. Because the area is rarely square,
 * vertical lengths that must match horizontal ones are multiplied by the aspect ratio. Parameters
 * out of range are clamped, or the affected part is left out, since sketches are also drawn while
 * values are still being typed.
 */
#include "design/shapes/dialogs/shape_sketches.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/model/tolerances.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// Sketch coordinates run 0..100 across and down the area.
struct Canvas {
  HDC dc;
  RECT area;
  // With left 10 and right 210, x = 25 gives 10 + 25 * 200 / 100 = 60. Values outside 0..100 are
  // not clipped here and land outside the area.
  int X(double x) const { return area.left + static_cast<int>(std::lround(x * (area.right - area.left) / 100.0)); }
  int Y(double y) const { return area.top + static_cast<int>(std::lround(y * (area.bottom - area.top) / 100.0)); }
  void Line(double x1, double y1, double x2, double y2) const {
    MoveToEx(dc, X(x1), Y(y1), nullptr);
    LineTo(dc, X(x2), Y(y2));
  }
  // Sketch units across per unit down, so that circles stay round.
  double Aspect() const {
    // For an area 200 wide and 100 high this is 2: a radius of 10 units is 20 pixels across, and
    // down it takes 10 * 2 = 20 units to make the same 20 pixels. A height of zero or less gives 1
    // and avoids the division.
    int h = area.bottom - area.top;
    return h > 0 ? static_cast<double>(area.right - area.left) / h : 1.0;
  }
  void Circle(double cx, double cy, double r) const {
    double ry = r * Aspect();
    Ellipse(dc, X(cx - r), Y(cy - ry), X(cx + r), Y(cy + ry));
  }
  void Poly(const std::vector<std::pair<double, double>>& points) const {
    std::vector<POINT> p;
    for (auto [x, y] : points) p.push_back({X(x), Y(y)});
    // Polygon joins the last point to the first, so callers list each corner once.
    Polygon(dc, p.data(), static_cast<int>(p.size()));
  }
};

Canvas Begin(HDC dc, const RECT& area) {
  // White pen and brush make the rectangle erase the old sketch, border included. The null brush
  // selected afterwards leaves later shapes unfilled, so overlapping outlines stay visible.
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  return Canvas{dc, area};
}

// How far an end line leans for its angle.
double Lean(double angle) {
  // The lean goes in steps, not in proportion: 20 gives 5, 45 gives 10 and 75 gives 15. Negative
  // angles fall in the first step.
  if (angle == 0) return 0;
  if (angle <= 30) return 5;
  if (angle <= 60) return 10;
  return 15;
}

void RadiusCircle(const Canvas& c, double cx, double cy, double r, double angle) {
  c.Circle(cx, cy, r);
  double a = DegreesToRadians(angle);
  // The sine is subtracted because y grows downwards, so positive angles turn anticlockwise. The
  // aspect factor puts the end of the line on the drawn circle.
  c.Line(cx, cy, cx + r * std::cos(a), cy - r * std::sin(a) * c.Aspect());
}

}  // namespace

void DrawCylinderSideSketch(HDC dc, const RECT& area, double angleA, double angleA2) {
  Canvas c = Begin(dc, area);
  double left = 22, right = 78, top = 30, bottom = 70;
  // An angle of 45 leans 10 * 0.6 = 6 units, so the left end runs from 16 at the top to 28 at the
  // bottom.
  double l = Lean(angleA) * 0.6, r = Lean(angleA2) * 0.6;
  c.Line(left - l, top, right + r, top);
  c.Line(left + l, bottom, right - r, bottom);
  c.Line(left - l, top, left + l, bottom);
  c.Line(right + r, top, right - r, bottom);
  c.Line(left - 12, 50, right + 12, 50);  // the axis
}

void DrawCylinderEndSketch(HDC dc, const RECT& area, const double* angles, int count) {
  Canvas c = Begin(dc, area);
  for (int i = 0; i < count; ++i) {
    // One circle sits in the middle; two are centred at 25 and 75 with the smaller radius so that
    // they do not touch. A third would be centred at 125, off the canvas.
    double cx = count == 1 ? 50 : 25 + 50.0 * i;
    RadiusCircle(c, cx, 50, count == 1 ? 25 : 18, angles[i]);
  }
}

void DrawObliqueConeSketch(HDC dc, const RECT& area, const ObliqueConeParameters& p) {
  Canvas c = Begin(dc, area);
  double half = 0;
  // Half the base is 25 units, so diameters 100 and 200 give a top half width of 12.5. Otherwise
  // half stays 0 and the outline becomes a triangle.
  if (p.largeDiameter > 0 && p.smallDiameter < p.largeDiameter) half = 25 * p.smallDiameter / p.largeDiameter;
  double topCentre = 30;  // the small end sits off the axis
  c.Poly({{5, 85}, {55, 85}, {topCentre + half, 15}, {topCentre - half, 15}});
  RadiusCircle(c, 80, 50, 15, p.seamAngle);
}

void DrawLobsterBackSketch(HDC dc, const RECT& area, const LobsterBackParameters& p) {
  Canvas c = Begin(dc, area);
  bool right = p.method == kLobsterRightMethod;
  // These limits also protect the divisions below: by n - 1 for the right method and by n for the
  // other. The area is left blank.
  if ((!right && p.pieces <= 0) || (right && p.pieces < 2)) return;
  int n = std::min(p.pieces, 10);
  // Joint angles over a quarter circle; the right method has half pieces
  // at both ends.
  std::vector<double> joints;
  if (right) {
    // Four pieces give a step of 30 and joints at 0, 15, 45, 75 and 90: two full pieces between
    // two halves.
    double step = 90.0 / (n - 1);
    joints.push_back(0);
    for (int i = 0; i < n - 1; ++i) joints.push_back(step / 2 + i * step);
    joints.push_back(90);
  } else {
    for (int i = 0; i <= n; ++i) joints.push_back(90.0 * i / n);
  }
  double cx = 15, cy = 85, inner = 30, outer = 65;
  // Polar point about the bend centre near the lower left corner; angle 0 points right and 90
  // points up.
  auto at = [&](double r, double a) {
    double t = DegreesToRadians(a);
    return std::pair<double, double>{cx + r * std::cos(t), cy - r * std::sin(t)};
  };
  // Each pair of neighbouring joints bounds one piece, drawn with straight edges. The i + 1 form
  // avoids wrapping below zero, as size() is unsigned.
  for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
    c.Poly({at(inner, joints[i]), at(outer, joints[i]), at(outer, joints[i + 1]), at(inner, joints[i + 1])});
  }
}

void DrawRightConeSketch(HDC dc, const RECT& area, const RightConeParameters& p) {
  Canvas c = Begin(dc, area);
  if (p.largeDiameter > 0 && p.smallDiameter < p.largeDiameter) {
    double half = 20 * p.smallDiameter / p.largeDiameter;
    // A cut of 45 shifts each end of its edge by about 10 units, one up and the other down. Angles
    // outside 0 to below 90 are drawn level.
    auto tilt = [](double angle) { return angle >= 0 && angle < 90 ? 0.222 * angle : 0.0; };
    double t = tilt(p.topCutAngle), b = tilt(p.bottomCutAngle);
    c.Poly({{8, 60 + b}, {52, 60 - b}, {30 + half, 10 - t}, {30 - half, 10 + t}});
  }
  RadiusCircle(c, 78, 25, 14, p.topHighAngle);
  RadiusCircle(c, 78, 72, 14, p.bottomHighAngle);
}

namespace {

// Plan of one transformer end in a window of `extent` mm about (cx, cy).
void PlanShape(const Canvas& c, int shape, double cx, double cy, double diameter, double sx, double sy,
               double scale) {
  double a = c.Aspect();
  // Sizes become half sizes in horizontal sketch units, hence the factor a on each vertical offset
  // below.
  double x = sx * scale / 2, y = sy * scale / 2, r = diameter * scale / 2;
  switch (shape) {
    case kTopCircle:
      c.Circle(cx, cy, r);
      break;
    case kTopSlot:
    case kBottomSlot: {
      // The rounded ends' radius is half the slot's width.
      double w = std::min(x, y);
      // Half sizes x = 30 and y = 10 give w = 10 and straight = 20, so the ends reach 30. When y
      // exceeds x, straight is 0 and both circles coincide.
      double straight = std::max(0.0, x - w);
      c.Line(cx - straight, cy - w * a, cx + straight, cy - w * a);
      c.Line(cx - straight, cy + w * a, cx + straight, cy + w * a);
      c.Circle(cx - straight, cy, w);
      c.Circle(cx + straight, cy, w);
      break;
    }
    case kBottomSemiRectangle:
      c.Line(cx - x, cy - y * a, cx + x, cy - y * a);
      c.Line(cx - x, cy + y * a, cx + x, cy + y * a);
      c.Line(cx - x, cy - y * a, cx - x, cy + y * a);
      c.Circle(cx + x, cy, y);
      break;
    default:
      c.Poly({{cx - x, cy - y * a}, {cx + x, cy - y * a}, {cx + x, cy + y * a}, {cx - x, cy + y * a}});
  }
}

}  // namespace

void DrawTransformerPlanSketch(HDC dc, const RECT& area, const TransformerParameters& p) {
  Canvas c = Begin(dc, area);
  // The 1.0 keeps the extent positive when all sizes are zero, so the scale stays finite.
  double extent = std::max({p.topDiameter, p.bottomDiameter, p.topX, p.topY, p.bottomX, p.bottomY, 1.0});
  // Both formulas give 2200 at an extent of 1000, so the scale does not jump there. That extent
  // then takes about 45 units and fits its half of the area.
  double width = extent > 1000 ? 2.2 * extent : 2 * extent + 200;
  double scale = 100.0 / width;
  // A positive offsetY moves the top plan up, hence the minus sign.
  PlanShape(c, p.topShape, 25 + p.offsetX * scale, 50 - p.offsetY * scale * c.Aspect(), p.topDiameter, p.topX,
            p.topY, scale);
  PlanShape(c, p.bottomShape, 75, 50, p.bottomDiameter, p.bottomX, p.bottomY, scale);
}

void DrawTransformerElevationSketch(HDC dc, const RECT& area, const TransformerParameters& p) {
  Canvas c = Begin(dc, area);
  double height = p.height > 0 ? p.height : 1;
  double window = height > 1000 ? 1.1 * height : height + 100;
  double scale = 100.0 / window;
  double top = p.topShape == kTopCircle ? p.topDiameter : p.topX;
  double bottom = p.bottomX;
  double maxWidth = std::max({top, bottom, 1.0});
  // The wider end gets a half width of 45 units, from 5 to 95 when centred. Widths and height are
  // scaled separately, so the elevation does not keep true proportions.
  double across = 45.0 / maxWidth;
  double h = height * scale / 2;
  c.Poly({{50 - bottom * across, 50 + h}, {50 + bottom * across, 50 + h},
          {50 + p.offsetX * across + top * across, 50 - h}, {50 + p.offsetX * across - top * across, 50 - h}});
}

}  // namespace korv
