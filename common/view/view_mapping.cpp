/*
 * Keeps the program's one mapping between world millimetres and client pixels, and works out
 * zooms, extents, font sizes and clipping from it. ZoomToWindow, ZoomOutToArea and ZoomOutByTwo
 * store the present window with RememberPrevious, set a new one through SetViewWindow, which grows
 * it to the shape of the client area, and then correct the scale. Extents gather in the same
 * shared state, so InitExtents has to run before the Add functions. The pixel sizes derive from
 * window and client size and need RecomputePixelSizes after a change to either.
 */
#include "common/view/view_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/geom/numeric.h"
#include "common/instances/extents.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/model/drilling_datum.h"
#include "common/model/services.h"
#include "common/model/tolerances.h"
#include "common/program/program_state.h"
#include "common/view/display_switches.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Narrowest world window a zoom gives, in mm.
constexpr double kMinimumWindow = 0.01;
// Share of the extents' width and height left free on each side: extents from 0 to 100 mm give a
// window from -5 to 105.
constexpr double kExtentsMargin = 0.05;
constexpr std::int32_t kMaxFontPixels = 16384;
// Font request flags the window layer takes as given.
constexpr std::uint32_t kClipLhAngles = 0x10;
constexpr std::uint32_t kDefaultPitch = 0;

// Has to run before the window or scale changes, as ZoomLast returns to what is stored here. One
// step is kept; the next call overwrites it.
void RememberPrevious(ViewMapping& v) {
  v.prevScale = v.scale;
  v.prevXmin = v.xmin;
  v.prevXmax = v.xmax;
  v.prevYmax = v.ymax;
  v.prevYmin = v.ymin;
}

void OrderCorners(Point& p, Point& q) {
  if (p.x > q.x) std::swap(p.x, q.x);
  if (p.y > q.y) std::swap(p.y, q.y);
}

void AddBox(const Point& lowerLeft, const Point& upperRight) {
  AddExtentsPoint(lowerLeft.x, lowerLeft.y);
  AddExtentsPoint(upperRight.x, upperRight.y);
}

// For frames stored relative to a position. Two opposite corners are enough because the extents
// are an upright box.
void AddOffsetBox(const Point& position, double x0, double y0, double x1, double y1) {
  AddExtentsPoint(position.x + x0, position.y + y0);
  AddExtentsPoint(position.x + x1, position.y + y1);
}

// The two reference points of a dimension that the extents take.
void AddDimensionPoints(const Element& e) {
  switch (e.kind) {
    case kDimLineKind:
      AddExtentsPoint(e.dimLine.firstPoint.x, e.dimLine.firstPoint.y);
      AddExtentsPoint(e.dimLine.secondPoint.x, e.dimLine.secondPoint.y);
      break;
    case kDimRadiusKind:
    // Diameter dimensions are read through the same dimRadius data as radius dimensions.
    case kDimDiameterKind:
      AddExtentsPoint(e.dimRadius.centre.x, e.dimRadius.centre.y);
      AddExtentsPoint(e.dimRadius.anchor.x, e.dimRadius.anchor.y);
      break;
    case kDimAngleKind:
      AddExtentsPoint(e.dimAngle.vertex.x, e.dimAngle.vertex.y);
      AddExtentsPoint(e.dimAngle.anchor.x, e.dimAngle.anchor.y);
      break;
    default: break;
  }
}

void AddTextFrame(const Element& e) {
  const TextData& t = e.textData;
  AddOffsetBox(t.position, t.bottomLeft.x, t.bottomLeft.y, t.topRight.x, t.topRight.y);
}

void AddContainerMember(const Element& e) {
  switch (e.kind) {
    case kNestElemKind:
      AddOffsetBox(e.nestElem.position, e.nestElem.lowerLeftOffset.x, e.nestElem.lowerLeftOffset.y,
                   e.nestElem.upperRightOffset.x, e.nestElem.upperRightOffset.y);
      break;
    case kPlateKind: AddBox(e.cmp.lowerLeft, e.cmp.upperRight); break;
    case kTextKind: AddTextFrame(e); break;
    case kHeadSpacingKind: {
      const HeadSpacingData& h = e.headSpacing;
      AddOffsetBox(h.position, h.frameLeft, h.frameBottom, h.frameRight, h.frameTop);
      break;
    }
    case kStopKind:
    case kStartKind: {
      const MarkerData& m = e.marker;
      AddOffsetBox(m.position, m.frameLeft, m.frameBottom, m.frameRight, m.frameTop);
      break;
    }
    default:
      if (IsDimensionKind(e.kind) && ProgramDisplay().showDimensions) AddDimensionPoints(e);
      break;
  }
}

void AddListElement(const Element& e) {
  switch (e.kind) {
    case kPointKind: AddExtentsPoint(e.point.position.x, e.point.position.y); break;
    case kLineKind: {
      const LineData& l = e.line;
      if (l.segment != 0) {
        AddExtentsPoint(l.start.x, l.start.y);
        // A line without ends has no limits along itself: a horizontal one counts with its y
        // alone, a vertical one with its x alone, and a slanted one adds nothing.
        AddExtentsPoint(l.end.x, l.end.y);
      } else if (std::fabs(l.sin) < kCoincidenceTolerance) {
        AddExtentsY(l.start.y);
      } else if (std::fabs(l.cos) < kCoincidenceTolerance) {
        AddExtentsX(l.start.x);
      }
      break;
    }
    case kCircleKind: {
      const CircleData& c = e.circle;
      if (c.arc == 0) {
        AddExtentsPoint(c.centre.x - c.radius, c.centre.y - c.radius);
        AddExtentsPoint(c.centre.x + c.radius, c.centre.y + c.radius);
      } else {
        // An arc counts with its own box, grown from the empty one, rather than with the box of
        // its full circle.
        Point lowerLeft = kEmptyBoxLowerLeft;
        Point upperRight = kEmptyBoxUpperRight;
        GrowBoxByArc(c.centre, c.start, c.end, c.radius, lowerLeft, upperRight);
        AddBox(lowerLeft, upperRight);
      }
      break;
    }
    case kProfileKind:
      // A profile without a first element is skipped, so its stored corners cannot stretch the
      // extents.
      if (e.profile.first != nullptr) AddBox(e.profile.lowerLeft, e.profile.upperRight);
      break;
    case kComponentKind:
      if (e.cmp.first != nullptr) AddBox(e.cmp.lowerLeft, e.cmp.upperRight);
      if (e.cmp.first != nullptr && e.cmp.description != nullptr) {
        // The drilling datum's world point is what shows.
        const Point datum = DrillingDatum(e);
        AddExtentsPoint(datum.x, datum.y);
      }
      break;
    case kTextKind: AddTextFrame(e); break;
    case kSetKind: AddBox(e.set.lowerLeft, e.set.upperRight); break;
    default:
      if (IsDimensionKind(e.kind) && ProgramDisplay().showDimensions) AddDimensionPoints(e);
      break;
  }
}

}  // namespace

ViewMapping& View() { return ProgramMember<ViewMapping>(); }

DisplaySwitches& Switches() { return ProgramMember<DisplaySwitches>(); }

// Two coordinates that both pass this test differ by less than 2^31, so their difference still
// fits in 32 bits.
bool PixelFarOff(PixelPoint p) {
  constexpr std::int32_t kFar = 1 << 30;
  return p.x <= -kFar || p.x >= kFar || p.y <= -kFar || p.y >= kFar;
}

// Adds in 64 bits and saturates: 2,000,000,000 plus 1,000,000,000 gives 2,147,483,647 instead of
// wrapping to a negative pixel. The early exits change no result, since a b that far out passes
// the limit whatever a is.
std::int32_t AddPixels(std::int32_t a, std::int64_t b) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  // b beyond twice the range saturates before the sum can overflow.
  if (b > 2 * kHigh) return static_cast<std::int32_t>(kHigh);
  if (b < 2 * kLow) return static_cast<std::int32_t>(kLow);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, kLow, kHigh));
}

// A window 200 mm wide on 800 pixels gives 0.25 mm per pixel. Width and height of the client area
// must not be zero here.
void RecomputePixelSizes() {
  ViewMapping& v = View();
  v.mmPerPixelX = (v.xmax - v.xmin) / v.clientWidth;
  v.mmPerPixelY = (v.ymax - v.ymin) / v.clientHeight;
}

// World y grows upwards and pixel y downwards, and the drawing starts below the toolbar. With ymax
// 100, an offset of 30 and 0.25 mm per pixel, pixel y 70 is 40 pixels down, world y 90.
Point ScreenToWorld(PixelPoint pixel) {
  const ViewMapping& v = View();
  return {v.xmin + pixel.x * v.mmPerPixelX, v.ymax - (pixel.y - v.toolbarOffset) * v.mmPerPixelY};
}

ExactPixel WorldToScreenExact(const Point& world) { return ExactPixelOf(View(), world); }

PixelPoint WorldToScreen(const Point& world) {
  const ViewMapping& v = View();
  // The inverse of ScreenToWorld: y 90 in its example gives 40.5, cut to 40, and the offset makes
  // it 70. The offset is added with AddPixels because the converted value may already stand near
  // the 32-bit limit.
  const std::int32_t y = TruncToPixel((v.ymax - world.y) / v.mmPerPixelY + 0.5);
  return {TruncToPixel((world.x - v.xmin) / v.mmPerPixelX + 0.5), AddPixels(y, v.toolbarOffset)};
}

// A vector has no origin, so neither window corner nor toolbar offset enters. Its y is not flipped
// either: upwards stays positive, unlike in WorldToScreen.
PixelPoint WorldVectorToPixels(const Point& vector) {
  const ViewMapping& v = View();
  return {TruncToPixel(vector.x / v.mmPerPixelX + 0.5), TruncToPixel(vector.y / v.mmPerPixelY + 0.5)};
}

Point PixelsToWorldVector(PixelPoint vector) {
  const ViewMapping& v = View();
  return {vector.x * v.mmPerPixelX, vector.y * v.mmPerPixelY};
}

double PixelsToWorldLength(std::int32_t pixels) { return pixels * View().mmPerPixelY; }

// The angle is in radians. Level text is measured with the vertical pixel size and upright text
// with the horizontal one, which matters where the two differ.
std::int32_t WorldTextHeightToPixels(double height, double angle) {
  const ViewMapping& v = View();
  return TruncToPixel(height / std::hypot(std::sin(angle) * v.mmPerPixelX, std::cos(angle) * v.mmPerPixelY));
}

void MoveCursorToPoint(HWND mainWindow, const Point& world) {
  const PixelPoint p = WorldToScreen(world);
  POINT screen{p.x, p.y};
  // WorldToScreen gives client coordinates, while SetCursorPos expects those of the whole screen.
  ClientToScreen(mainWindow, &screen);
  SetCursorPos(screen.x, screen.y);
}

void GetViewWindow(double* xmin, double* xmax, double* ymax, double* ymin) {
  const ViewMapping& v = View();
  *xmin = v.xmin;
  *xmax = v.xmax;
  *ymax = v.ymax;
  *ymin = v.ymin;
}

// Grows the window about its centre until it has the client area's shape, so what was asked for
// stays in view. On 800 by 600 pixels, 100 by 100 mm becomes 133.3 by 100, and 200 by 100 becomes
// 200 by 150. The scale is left to the caller.
void SetViewWindow(double x0, double x1, double y1, double y0) {
  ViewMapping& v = View();
  double w = x1 - x0;
  double h = y1 - y0;
  const double a = static_cast<double>(v.clientHeight) / static_cast<double>(v.clientWidth);
  h = std::max(h, a * w);
  w = std::max(w, h / a);
  const double cx = (x0 + x1) * 0.5;
  const double cy = (y1 + y0) * 0.5;
  v.xmin = cx - w / 2;
  v.xmax = cx + w / 2;
  v.ymin = cy - h / 2;
  v.ymax = cy + h / 2;
  RecomputePixelSizes();
}

void ResizeView(std::int32_t width, std::int32_t height) {
  ViewMapping& v = View();
  // A window of no width counts as not yet set and starts at real size. Otherwise the scale stays,
  // and each side moves by half the change: 80 pixels more at scale 4 add 10 mm left and right.
  if (v.xmin == v.xmax) v.scale = kRealSizeScale;
  const double dW = width - v.clientWidth;
  const double dH = height - v.clientHeight;
  v.clientWidth = width;
  v.clientHeight = height;
  v.xmin -= dW * 0.5 / v.scale;
  v.xmax += dW * 0.5 / v.scale;
  v.ymax += dH * 0.5 / v.scale;
  v.ymin -= dH * 0.5 / v.scale;
  RecomputePixelSizes();
}

// Sorts and may widen the caller's corners in place. Two equal points give 0 and leave the window
// alone; a box flat in one direction only is still accepted.
std::int16_t ZoomToWindow(Point& p, Point& q) {
  ViewMapping& v = View();
  RememberPrevious(v);
  const double w0 = v.xmax - v.xmin;
  OrderCorners(p, q);
  if (p.x == q.x && p.y == q.y) return 0;
  if (p.x + kMinimumWindow > q.x) {
    // A width of 0.004 mm gets 0.003 on each side and so reaches the minimum of 0.01.
    const double d = (kMinimumWindow - (q.x - p.x)) / 2;
    p.x -= d;
    q.x += d;
  }
  if (p.y + kMinimumWindow > q.y) {
    const double d = (kMinimumWindow - (q.y - p.y)) / 2;
    p.y -= d;
    q.y += d;
  }
  SetViewWindow(p.x, q.x, q.y, p.y);
  // The client width is the same before and after, so the scale changes inversely to the window
  // width: from 200 mm to 50 mm makes it four times as large.
  v.scale = v.scale * w0 / (v.xmax - v.xmin);
  RecomputePixelSizes();
  return 1;
}

// Shrinks the present view into the marked area. With a view from 0 to 100 and an area from 25 to
// 75, the new window runs from about -50 to 150, where the old content fills the middle half.
// Unlike ZoomToWindow, an area flat in either direction is refused.
std::int16_t ZoomOutToArea(Point& p, Point& q) {
  ViewMapping& v = View();
  RememberPrevious(v);
  const double w0 = v.xmax - v.xmin;
  OrderCorners(p, q);
  if (p.x == q.x || p.y == q.y) return 0;
  Point a{v.xmin, v.ymin};
  Point b{v.xmax, v.ymax};
  SetViewWindow(p.x, q.x, q.y, p.y);
  // With the area as window, the old corners fall outside the client area; those pixels show how
  // far the new window has to reach.
  const PixelPoint pa = WorldToScreen(a);
  const PixelPoint pb = WorldToScreen(b);
  // The old window must be back before ScreenToWorld, which reads the current mapping.
  SetViewWindow(a.x, b.x, b.y, a.y);
  a = ScreenToWorld(pa);
  b = ScreenToWorld(pb);
  SetViewWindow(a.x, b.x, b.y, a.y);
  v.scale = v.scale * w0 / (v.xmax - v.xmin);
  RecomputePixelSizes();
  return 1;
}

void ZoomOutByTwo() {
  ViewMapping& v = View();
  RememberPrevious(v);
  const double hw = (v.xmax - v.xmin) / 2;
  const double hh = (v.ymax - v.ymin) / 2;
  SetViewWindow(v.xmin - hw, v.xmax + hw, v.ymax + hh, v.ymin - hh);
  v.scale = v.scale * 0.5;
  RecomputePixelSizes();
}

void TranslateView(const Point& from, const Point& to) {
  ViewMapping& v = View();
  RememberPrevious(v);
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // The window moves against the drag so that the drawing follows it: from x 10 to x 30, a window
  // from 0 to 100 becomes -20 to 80, and point 10 appears where 30 was. The width stays, and with
  // it the scale.
  SetViewWindow(v.prevXmin - dx, v.prevXmax - dx, v.prevYmax - dy, v.prevYmin - dy);
}

void ZoomLast() {
  ViewMapping& v = View();
  // The copy is needed because the window is overwritten before it is stored as the previous one.
  // The two views trade places, so a second call returns to the first.
  const ViewMapping current = v;
  v.scale = v.prevScale;
  SetViewWindow(v.prevXmin, v.prevXmax, v.prevYmax, v.prevYmin);
  v.prevScale = current.scale;
  v.prevXmin = current.xmin;
  v.prevXmax = current.xmax;
  v.prevYmax = current.ymax;
  v.prevYmin = current.ymin;
  RecomputePixelSizes();
}

void ZoomExtents(DesignDatabase& design, bool activeOnly) {
  if (activeOnly && GetActiveCount(design) == 0) return;
  const Point activePoint = design.marker ? design.marker->point : Point{};
  if (activeOnly) {
    // Active elements are framed together with the active point alone; the full extents also take
    // in the world origin.
    InitExtents(activePoint.x, activePoint.y);
  } else {
    InitExtents(0.0, 0.0);
    AddExtentsPoint(activePoint.x, activePoint.y);
  }
  Point lowerLeft{};
  Point upperRight{};
  if (design.container != nullptr) {
    // When a container is open, its own nest list is measured instead of the design's element
    // list.
    for (Element* e = design.container->nest.first; e != nullptr; e = e->next) {
      if (activeOnly && !IsElementActive(e)) continue;
      AddContainerMember(*e);
    }
    const ViewMapping& v = View();
    const double w = v.extXmax - v.extXmin;
    const double h = v.extYmax - v.extYmin;
    lowerLeft = {v.extXmin - kExtentsMargin * w, v.extYmin - kExtentsMargin * h};
    upperRight = {v.extXmax + kExtentsMargin * w, v.extYmax + kExtentsMargin * h};
  } else {
    ComputeElementExtents(design, lowerLeft, upperRight, activeOnly);
  }
  // Going through ZoomToWindow stores the old view for ZoomLast and applies the minimum window.
  // Extents that are a single point leave the window as it was.
  ZoomToWindow(lowerLeft, upperRight);
}

void UnzoomToRealSize(std::int32_t width, std::int32_t heightLessStatus) {
  ViewMapping& v = View();
  v.scale = kRealSizeScale;
  // Puts the world origin in the middle. The halves are whole pixels, so a width of 801 counts as
  // 400 on each side.
  const double hw = (width / 2) / kRealSizeScale;
  const double hh = (heightLessStatus / 2) / kRealSizeScale;
  SetViewWindow(-hw, hw, hh, -hh);
}

// There is one slot, so a second save replaces the first. The toolbar offset and the previous view
// are not part of it; RestoreView works the pixel sizes out again.
void SaveView() {
  ViewMapping& v = View();
  v.savedWidth = v.clientWidth;
  v.savedHeight = v.clientHeight;
  v.savedXmin = v.xmin;
  v.savedXmax = v.xmax;
  v.savedYmax = v.ymax;
  v.savedYmin = v.ymin;
  v.savedScale = v.scale;
}

void RestoreView() {
  ViewMapping& v = View();
  v.clientWidth = v.savedWidth;
  v.clientHeight = v.savedHeight;
  v.xmin = v.savedXmin;
  v.xmax = v.savedXmax;
  v.ymax = v.savedYmax;
  v.ymin = v.savedYmin;
  v.scale = v.savedScale;
  RecomputePixelSizes();
}

// Takes the window exactly as given, without SetViewWindow's fitting, so a pixel may cover
// different lengths in x and y. The box needs a width other than zero, as the scale divides by it.
void SetDeviceWindow(std::int32_t width, std::int32_t height, const Point& lowerLeft, const Point& upperRight) {
  ViewMapping& v = View();
  v.clientWidth = width;
  v.clientHeight = height;
  v.xmin = lowerLeft.x;
  v.ymin = lowerLeft.y;
  v.xmax = upperRight.x;
  v.ymax = upperRight.y;
  v.scale = width / (v.xmax - v.xmin);
  RecomputePixelSizes();
}

void FitViewToPage(std::int32_t width, std::int32_t height, double pixelAspect) {
  ViewMapping& v = View();
  v.clientWidth = width;
  v.clientHeight = height;
  // The height of the page over its width, with the width corrected for pixels that are not
  // square. At 2000 by 1000 pixels and aspect 1 this is 0.5, and a window of 100 by 100 mm grows
  // to 200 by 100.
  const double r = height / (width * pixelAspect);
  const double w = std::max(v.xmax - v.xmin, (v.ymax - v.ymin) / r);
  const double h = std::max(v.ymax - v.ymin, r * w);
  const double cx = (v.xmin + v.xmax) * 0.5;
  const double cy = (v.ymin + v.ymax) * 0.5;
  v.xmin = cx - w / 2;
  v.xmax = cx + w / 2;
  v.ymin = cy - h / 2;
  v.ymax = cy + h / 2;
  RecomputePixelSizes();
}

// Starts the box at a real point, so the Add functions only compare; that point stays inside the
// result.
void InitExtents(double x, double y) {
  ViewMapping& v = View();
  v.extXmin = v.extXmax = x;
  v.extYmin = v.extYmax = y;
}

void AddExtentsX(double x) {
  ViewMapping& v = View();
  if (x < v.extXmin) v.extXmin = x;
  if (x > v.extXmax) v.extXmax = x;
}

void AddExtentsY(double y) {
  ViewMapping& v = View();
  if (y < v.extYmin) v.extYmin = y;
  if (y > v.extYmax) v.extYmax = y;
}

void AddExtentsPoint(double x, double y) {
  AddExtentsX(x);
  AddExtentsY(y);
}

// Adds to the extents already begun, so the caller has to call InitExtents first. Hidden elements
// do not count.
void ComputeElementExtents(DesignDatabase& design, Point& lowerLeft, Point& upperRight, bool activeOnly) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->hidden != 0) continue;
    if (activeOnly && !IsElementActive(e)) continue;
    AddListElement(*e);
  }
  const ViewMapping& v = View();
  const double w = v.extXmax - v.extXmin;
  const double h = v.extYmax - v.extYmin;
  lowerLeft = {v.extXmin - kExtentsMargin * w, v.extYmin - kExtentsMargin * h};
  upperRight = {v.extXmax + kExtentsMargin * w, v.extYmax + kExtentsMargin * h};
}

HFONT CreateWorldFont(double height, double angle) {
  std::int32_t n = WorldTextHeightToPixels(height, angle);
  // A height of 0 would make Windows choose a default size, so tiny text is asked for at 1 pixel.
  if (n < 2) n = 1;
  if (n >= kMaxFontPixels) n = kMaxFontPixels;
  // Fonts take tenths of a degree: an angle of PI / 2 gives 900.
  const int tenths = TruncToPixel(angle / PI * 1800);
  return CreateFont(n, 0, tenths, tenths, FW_LIGHT, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, kClipLhAngles,
                    PROOF_QUALITY, FF_SWISS | kDefaultPitch, "Arial");
}

bool TextHasLineBreak(const Element* text) {
  return text != nullptr && text->text.find('\n') != std::string::npos;
}

// A segment is handed back whole and unclipped. A line without ends is cut at the window's edges;
// when 0 is returned, p and q are untouched.
std::int16_t ClipLineToView(const LineData& line, Point& p, Point& q) {
  if (line.segment != 0) {
    p = line.start;
    q = line.end;
    return 1;
  }
  const ViewMapping& v = View();
  const double x0 = line.start.x;
  const double y0 = line.start.y;
  const double x1 = line.end.x;
  const double y1 = line.end.y;
  if (y1 - y0 == 0.0) {
    if (v.ymin <= y0 && y0 <= v.ymax) {
      p = {v.xmin, y0};
      q = {v.xmax, y0};
      return 1;
    }
    return 0;
  }
  // Change of x per unit of y; level lines were dealt with above because they would divide by zero
  // here.
  const double k = (x1 - x0) / (y1 - y0);
  Point found[2];
  int count = 0;
  auto take = [&](double x, double y) {
    if (count < 2) found[count++] = {x, y};
  };
  const double xTop = (v.ymax - y0) * k + x0;
  if (v.xmin <= xTop && xTop <= v.xmax) take(xTop, v.ymax);
  const double xBottom = (v.ymin - y0) * k + x0;
  if (v.xmin <= xBottom && xBottom <= v.xmax) take(xBottom, v.ymin);
  // The sides are tried only when top and bottom gave fewer than two points; k is 0 for an upright
  // line, which cannot be divided by. In a window from 0 to 100 both ways, a line through (0, 20)
  // and (10, 25) misses top and bottom and meets the sides at y 20 and 70.
  if (count < 2 && k != 0.0) {
    const double yLeft = (v.xmin - x0) / k + y0;
    if (v.ymin <= yLeft && yLeft <= v.ymax) take(v.xmin, yLeft);
    const double yRight = (v.xmax - x0) / k + y0;
    if (v.ymin <= yRight && yRight <= v.ymax) take(v.xmax, yRight);
  }
  if (count < 2) return 0;
  p = found[0];
  q = found[1];
  return 1;
}

// Follows the ray from p0 through p1, also past p1: from (0, 0) through (10, 5), x 20 gives y 10.
// Returns 0 for a nearly upright ray or an x behind p0.
std::int16_t RayAtX(const ExactPixel& p0, const ExactPixel& p1, double x, ExactPixel& out) {
  const double dx = p1.x - p0.x;
  if (std::fabs(dx) < kCoincidenceTolerance) return 0;
  if (SignOf(x - p0.x) != SignOf(dx)) return 0;
  out = {x, p0.y + (p1.y - p0.y) / dx * (x - p0.x)};
  return 1;
}

std::int16_t RayAtY(const ExactPixel& p0, const ExactPixel& p1, double y, ExactPixel& out) {
  const double dy = p1.y - p0.y;
  if (std::fabs(dy) < kCoincidenceTolerance) return 0;
  if (SignOf(y - p0.y) != SignOf(dy)) return 0;
  out = {p0.x + (p1.x - p0.x) / dy * (y - p0.y), y};
  return 1;
}

std::int16_t ClipSegmentToGuardBox(ExactPixel& p, ExactPixel& q) { return ClipSegmentToGuardBox(View(), p, q); }

std::int16_t ClipSegmentToGuardBox(const ViewMapping& v, ExactPixel& p, ExactPixel& q) {
  // The box reaches one client size past each edge, -800 to 1600 for a width of 800, so cuts fall
  // outside the visible area while coordinates stay bounded.
  const double left = -v.clientWidth;
  const double right = 2.0 * v.clientWidth;
  const double top = -v.clientHeight;
  const double bottom = 2.0 * v.clientHeight;
  if (std::fabs(p.x - q.x) < kCoincidenceTolerance && std::fabs(p.y - q.y) < kCoincidenceTolerance) return 0;
  // Both ends beyond the same side cannot meet the box. A slanted segment that passes a corner
  // gets through this test and is turned away below, when no hit lies on an edge.
  if ((p.x < left && q.x < left) || (p.x > right && q.x > right) || (p.y < top && q.y < top) ||
      (p.y > bottom && q.y > bottom)) {
    return 0;
  }
  auto inside = [&](const ExactPixel& a) { return a.x >= left && a.x <= right && a.y >= top && a.y <= bottom; };
  const bool pInside = inside(p);
  const bool qInside = inside(q);
  if (pInside && qInside) return 1;
  // Taken before p moves, so the entry and exit sides follow the original direction.
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  auto inX = [&](const ExactPixel& a) { return a.x >= left && a.x <= right; };
  auto inY = [&](const ExactPixel& a) { return a.y >= top && a.y <= bottom; };
  if (!pInside) {
    ExactPixel hit;
    // Pixel y grows downwards, so a segment with rising y can enter only through the top or a
    // side. From (-1800, 0) to (200, 200) with an 800 by 600 client area, the top lies behind p,
    // and p moves to (-800, 100) on the left side.
    if (RayAtY(p, q, dy >= 0 ? top : bottom, hit) != 0 && inX(hit)) {
      p = hit;
    } else if (RayAtX(p, q, dx >= 0 ? left : right, hit) != 0 && inY(hit)) {
      p = hit;
    } else {
      return 0;
    }
  }
  if (qInside) return 1;
  ExactPixel hit;
  // The far end leaves through the opposite sides, reckoned from p as it now stands.
  if (RayAtY(p, q, dy >= 0 ? bottom : top, hit) != 0 && inX(hit)) {
    q = hit;
    return 1;
  }
  if (RayAtX(p, q, dx >= 0 ? right : left, hit) != 0 && inY(hit)) {
    q = hit;
    return 1;
  }
  return 0;
}

}  // namespace korv
