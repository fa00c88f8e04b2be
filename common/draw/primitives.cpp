/*
 * Turns world-coordinate lines, arcs and circles into GDI calls, with a few variants that take
 * pixels directly. World shapes are mapped to exact pixels, dropped if they miss the clip box of a
 * full redraw, and checked against a guard box around the client area before they are truncated to
 * integers. Curves that fit the guard box go to GDI whole, while larger ones are split into
 * chords, each passing through DrawLineWorld and its clipping. The caller selects the pen
 * beforehand.
 */
#include "common/draw/primitives.h"

#include <algorithm>
#include <cmath>

#include "common/draw/draw_state.h"
#include "common/geom/numeric.h"
#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// A pixel arc wider or higher than this is not handed to GDI.
constexpr std::int32_t kMaxPixelArc = 5000;

// Kept as doubles so that far-off shapes can be tested before anything is converted to an integer.
struct PixelBox {
  double left, top, right, bottom;
};

PixelBox CircleBox(const ViewMapping& v, const Point& centre, double radius) {
  // Opposite world corners can swap sides in pixels, where y grows downwards, so the box is sorted
  // afterwards.
  const ExactPixel a = ExactPixelOf(v, {centre.x - radius, centre.y - radius});
  const ExactPixel b = ExactPixelOf(v, {centre.x + radius, centre.y + radius});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool MissesClipBox(const RECT& c, double left, double top, double right, double bottom) {
  // Boxes that only touch the edge count as a hit.
  return left > c.right || right < c.left || top > c.bottom || bottom < c.top;
}

// Whether a segment between two exact pixels certainly puts no pixel in
// the clip box: even its ends truncated, then clipped to the guard box, lie
// wholly beyond one side. Truncation moves an end by less than a pixel and
// guard clipping keeps the ends within the segment's box, so a margin of
// two pixels makes the answer safe; it spares the clipping and the
// truncation of the many lines of a redraw that lie off the window.
bool SegmentOffClip(const RECT& c, const ExactPixel& a, const ExactPixel& b) {
  return std::max(a.x, b.x) < c.left - 2.0 || std::min(a.x, b.x) > c.right + 2.0 ||
         std::max(a.y, b.y) < c.top - 2.0 || std::min(a.y, b.y) > c.bottom + 2.0;
}

bool MissesGuardBox(const ViewMapping& v, const PixelBox& b) {
  // The guard box extends one client size beyond each side: a width of 800 gives -800 to 1600.
  return b.left > 2.0 * v.clientWidth || b.right < -v.clientWidth || b.top > 2.0 * v.clientHeight ||
         b.bottom < -v.clientHeight;
}

bool InsideGuardBox(const ViewMapping& v, const PixelBox& b) {
  return b.left >= -v.clientWidth && b.right <= 2.0 * v.clientWidth && b.top >= -v.clientHeight &&
         b.bottom <= 2.0 * v.clientHeight;
}

// Chords of the counter-clockwise arc from start through sweep radians.
void DrawChords(HDC dc, const Point& centre, const Point& start, const Point& end, double radius, double sweep) {
  const double theta = HalfPixelStep(radius);
  if (!(theta > 0.0) || !std::isfinite(theta)) {
    // Below half a pixel the step has no meaning: the arc is its chord.
    DrawLineWorld(dc, start, end);
    return;
  }
  // Only whole steps are counted, and the line after the loop covers the rest: a sweep of 1.0 with
  // a step of 0.3 gives 3 chords and a closing piece of 0.1.
  double count = std::trunc(sweep / theta);
  double step = theta;
  if (count > kMaxChords) {
    count = kMaxChords;
    // With the count capped, the step grows so that the chords still span the whole sweep.
    step = sweep / count;
  }
  const int n = static_cast<int>(count);
  Point previous = start;
  for (int i = 1; i <= n; ++i) {
    Point next;
    // Each point is turned from the start and not from the previous point, so rounding errors do
    // not add up along the arc.
    RotatePointAbout(start, next, centre, step * i);
    DrawLineWorld(dc, previous, next);
    previous = next;
  }
  DrawLineWorld(dc, previous, end);
}

}  // namespace

double HalfPixelStep(double radius) {
  if (!(radius > 0.0)) return 0.0;
  // Gives the angle whose chord strays half a pixel from the arc. At scale 2 and radius 25 that is
  // 0.25 in world units, so the ratio is 0.99 and the step about 0.283, some 22 chords to a
  // circle.
  const double ratio = (radius - 0.5 / View().scale) / radius;
  // A radius of a quarter pixel or less gives -1, and one so large that half a pixel is lost in
  // rounding gives 0. DrawChords answers both with a single straight line.
  if (ratio <= -1.0 || ratio >= 1.0) return ratio >= 1.0 ? 0.0 : -1.0;
  return 2.0 * std::acos(ratio);
}

void DrawLineWorld(HDC dc, const Point& p, const Point& q) {
  if (dc == nullptr) return;
  const ViewMapping& v = View();
  const RedrawState& redraw = Redraw();
  ExactPixel a = ExactPixelOf(v, p);
  ExactPixel b = ExactPixelOf(v, q);
  if (redraw.fullRedraw && SegmentOffClip(redraw.clipBox, a, b)) return;
  // Moves the ends onto the guard box where needed, which keeps the truncated coordinates small.
  if (ClipSegmentToGuardBox(v, a, b) == 0) return;
  if (a.x == b.x && a.y == b.y) return;
  const std::int32_t x1 = TruncToPixel(a.x);
  const std::int32_t y1 = TruncToPixel(a.y);
  const std::int32_t x2 = TruncToPixel(b.x);
  const std::int32_t y2 = TruncToPixel(b.y);
  // Ends on one pixel draw nothing that a line would show.
  if (x1 == x2 && y1 == y2) return;
  // The first test left a margin of two pixels; this one decides on the final pixels.
  if (redraw.fullRedraw &&
      MissesClipBox(redraw.clipBox, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) {
    return;
  }
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void DrawArcWorld(HDC dc, const Point& centre, const Point& start, const Point& end, double radius) {
  if (dc == nullptr) return;
  const ViewMapping& v = View();
  const RedrawState& redraw = Redraw();
  const PixelBox box = CircleBox(v, centre, radius);
  // The box is that of the full circle, so an arc may pass although its own part lies outside the
  // window.
  if (redraw.fullRedraw && MissesClipBox(redraw.clipBox, box.left, box.top, box.right, box.bottom)) return;
  if (MissesGuardBox(v, box)) return;
  if (InsideGuardBox(v, box)) {
    const ExactPixel s = ExactPixelOf(v, start);
    const ExactPixel e = ExactPixelOf(v, end);
    const std::int32_t left = TruncToPixel(box.left);
    const std::int32_t top = TruncToPixel(box.top);
    const std::int32_t right = TruncToPixel(box.right);
    const std::int32_t bottom = TruncToPixel(box.bottom);
    const std::int32_t sx = TruncToPixel(s.x);
    const std::int32_t sy = TruncToPixel(s.y);
    const std::int32_t ex = TruncToPixel(e.x);
    const std::int32_t ey = TruncToPixel(e.y);
    // GDI draws a full ellipse when both ends fall on one pixel, so such arcs go on to the chords,
    // as do those for which Arc fails.
    if ((sx != ex || sy != ey) && Arc(dc, left, top, right, bottom, sx, sy, ex, ey)) return;
    if (right - left < 1 || bottom - top < 1) return;
  }
  // The last argument asks for the counter-clockwise sweep, matching the default direction of
  // GDI's Arc.
  const double sweep = SweepAngle(DirectionAngle(centre, start), DirectionAngle(centre, end), 1);
  DrawChords(dc, centre, start, end, radius, sweep);
}

void DrawCircleWorld(HDC dc, const Point& centre, double radius) {
  if (dc == nullptr) return;
  const ViewMapping& v = View();
  const RedrawState& redraw = Redraw();
  const PixelBox box = CircleBox(v, centre, radius);
  if (redraw.fullRedraw && MissesClipBox(redraw.clipBox, box.left, box.top, box.right, box.bottom)) return;
  if (MissesGuardBox(v, box)) return;
  if (InsideGuardBox(v, box)) {
    Ellipse(dc, TruncToPixel(box.left), TruncToPixel(box.top), TruncToPixel(box.right), TruncToPixel(box.bottom));
    return;
  }
  const Point start{centre.x + radius, centre.y};
  // The circle is one full turn from its rightmost point back to it.
  DrawChords(dc, centre, start, start, radius, TWO_PI);
}

void DrawPixelLine(HDC dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (dc == nullptr) return;
  if (x1 == x2 && y1 == y2) return;
  const RedrawState& redraw = Redraw();
  if (redraw.fullRedraw &&
      MissesClipBox(redraw.clipBox, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) {
    return;
  }
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void DrawPixelEllipse(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (dc == nullptr) return;
  Ellipse(dc, left, top, right, bottom);
}

void DrawPixelArc(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                  std::int32_t xStart, std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd) {
  if (dc == nullptr) return;
  const RedrawState& redraw = Redraw();
  if (redraw.fullRedraw && MissesClipBox(redraw.clipBox, std::min(left, right), std::min(top, bottom),
                                         std::max(left, right), std::max(top, bottom))) {
    return;
  }
  // Widened to 64 bits first, since the difference of two 32-bit values can overflow.
  const std::int64_t width = static_cast<std::int64_t>(right) - left;
  const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
  if (width > kMaxPixelArc || height > kMaxPixelArc) return;
  const std::int64_t dx = static_cast<std::int64_t>(xEnd) - xStart;
  const std::int64_t dy = static_cast<std::int64_t>(yEnd) - yStart;
  // Ends at most two pixels apart in both directions are joined by a line.
  if (dx > -3 && dx < 3 && dy > -3 && dy < 3) {
    // GDI would draw a whole ellipse for ends on the same spot.
    MoveToEx(dc, xStart, yStart, nullptr);
    LineTo(dc, xEnd, yEnd);
    return;
  }
  Arc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

HDC GetDrawingDC(HWND window) {
  HDC dc = GetDC(window);
  // Ellipse fills its inside with the selected brush; the null brush leaves circles as outlines.
  // The context must be given back with ReleaseDC.
  if (dc != nullptr) SelectObject(dc, GetStockObject(NULL_BRUSH));
  return dc;
}

HDC BeginDrawingPaint(HWND window, PAINTSTRUCT* paint) {
  HDC dc = BeginPaint(window, paint);
  // The same brush setup as in GetDrawingDC, but this context must be closed with EndPaint.
  if (dc != nullptr) SelectObject(dc, GetStockObject(NULL_BRUSH));
  return dc;
}

void DrawPointCross(HDC dc, const Point& point) {
  if (dc == nullptr) return;
  // Three pixels in world units, so the cross keeps its screen size at any zoom: at scale 2 each
  // arm reaches 1.5 sideways and up or down.
  const double d = 3.0 / View().scale;
  DrawLineWorld(dc, {point.x - d, point.y - d}, {point.x + d, point.y + d});
  DrawLineWorld(dc, {point.x + d, point.y - d}, {point.x - d, point.y + d});
}

void DrawInfiniteLine(HDC dc, const LineData& line) {
  if (dc == nullptr) return;
  Point p{};
  Point q{};
  // The line has no ends of its own; without a stretch inside the view nothing is drawn.
  if (ClipLineToView(line, p, q) == 0) return;
  DrawLineWorld(dc, p, q);
}

void DrawMoveLine(HDC dc, const IcmData& move) { DrawLineWorld(dc, move.start, move.end); }

void DrawCircleElement(HDC dc, const CircleData& circle) {
  if (circle.arc != 0) {
    DrawArcWorld(dc, circle.centre, circle.start, circle.end, circle.radius);
  } else {
    DrawCircleWorld(dc, circle.centre, circle.radius);
  }
}

}  // namespace korv
