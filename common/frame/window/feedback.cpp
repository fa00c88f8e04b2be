/*
 * Draws, moves and removes the provisional shape on the drawing area, with its whole description
 * in one shared FeedbackState. A band starts through BeginRubberBand, BeginPageFrame or a Preview
 * function; DrawElasticShape then inverts the old shape away and draws the new one, and
 * EraseRubberBand ends it. Drawing and removal both go through DrawShape, so nothing it reads may
 * change between the two, or remnants stay on screen. World coordinates kept beside the pixels let
 * DrawRubberBand rebuild an erased band, which RestoreRubberBand uses to hide one and bring it
 * back.
 */
#include "common/frame/window/feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/annot/dimensions.h"
#include "common/frame/window/frame_state.h"
#include "common/geom/numeric.h"
#include "common/program/program_state.h"
#include "common/view/view_mapping.h"
#include "platform/win/picture_button.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The ortho mode and the status-line button that shows it.
struct OrthoSetting {
  int mode = 0;
  HWND button = nullptr;
};

constexpr const char* kLineSample = "xxx.x";
constexpr const char* kRadialSample = "xxx.xx";

// For polylines, anchor lines and second lines an endPixel of (0, 0) means that nothing is on
// screen yet, so these kinds draw nothing there.
bool IsOrigin(const POINT& p) { return p.x == 0 && p.y == 0; }

// The confinement outlasts this call, so EraseRubberBand must free the cursor again.
void ConfineCursor(HWND window) {
  RECT r;
  if (GetWindowRect(window, &r)) ClipCursor(&r);
}

// The caller must release the context. R2_NOT inverts the pixels under the pen whatever its
// colour, so a second identical drawing restores them; the hollow brush keeps Rectangle and
// Ellipse from inverting their interior as well.
HDC FeedbackDC(HWND window) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return nullptr;
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetROP2(dc, R2_NOT);
  SetBkMode(dc, TRANSPARENT);
  return dc;
}

// Dimension text reads left to right or bottom to top.
Direction Normalised(Direction d) {
  if (d.x < 0) {
    d.x = -d.x;
    d.y = -d.y;
  }
  // Pixel y grows downwards, so a downward {0, 1} is turned to {0, -1}, which runs up the screen.
  // The tolerance also catches directions that are vertical but for rounding.
  if (std::fabs(d.x) <= kCoincidenceTolerance && std::fabs(d.y - 1.0) <= kCoincidenceTolerance) d = {0.0, -1.0};
  return d;
}

// Pixel coordinates along (u) and across (v) a direction, and back.
struct Frame {
  // Must have unit length, or At would not undo U and V. With d = {0, -1}, the pixel (30, 40) has
  // u = -40 and v = 30, and At(-40, 30) gives (30, 40) again.
  Direction d;
  double U(const POINT& p) const { return p.x * d.x + p.y * d.y; }
  double V(const POINT& p) const { return -p.x * d.y + p.y * d.x; }
  POINT At(double u, double v) const {
    return {TruncToPixel(u * d.x - v * d.y), TruncToPixel(u * d.y + v * d.x)};
  }
};

void Line(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

// Centres the sample-sized box on uCentre. Its lower edge keeps one pixel off the dimension line
// at vBase, because two inverted lines on the same pixels would cancel each other.
void TextBoxOutline(HDC dc, const Frame& f, double uCentre, double vBase) {
  const RECT& box = Feedback().textBox;
  const double w = box.right - box.left;
  const double h = box.bottom - box.top;
  POINT p1 = f.At(uCentre - w / 2, vBase - 1);
  POINT p2 = f.At(uCentre + w / 2, vBase - 1);
  POINT p3 = f.At(uCentre + w / 2, vBase - h - 1);
  POINT p4 = f.At(uCentre - w / 2, vBase - h - 1);
  MoveToEx(dc, p1.x, p1.y, nullptr);
  LineTo(dc, p2.x, p2.y);
  LineTo(dc, p3.x, p3.y);
  LineTo(dc, p4.x, p4.y);
  LineTo(dc, p1.x, p1.y);
}

int LeaderExtensionPixels() {
  DesignDatabase* doc = Interaction().document;
  return doc != nullptr ? WorldTextHeightToPixels(doc->dimensionStyle.leaderExtension, 0.0) : 0;
}

// The dimension line runs at the cursor's distance across the direction, and two extension lines
// join the measured points to it. With direction {1, 0}, points (10, 20) and (60, 30) and the
// cursor at (40, 80), it runs from (10, 80) to (60, 80).
void DrawLineDimensionShape(HDC dc, const POINT& c) {
  FeedbackState& s = Feedback();
  Frame f{s.direction};
  const double ua = f.U(s.anchorPixel);
  const double ub = f.U(s.secondPixel);
  const double vc = f.V(c);
  Line(dc, s.anchorPixel, f.At(ua, vc));
  Line(dc, s.secondPixel, f.At(ub, vc));
  Line(dc, f.At(ua, vc), f.At(ub, vc));
  TextBoxOutline(dc, f, f.U(c), vc);
}

// Radius and diameter: the direction runs from the centre to the cursor.
void DrawRadialShape(HDC dc, const POINT& c, bool diameter) {
  FeedbackState& s = Feedback();
  Direction d{1.0, 0.0};
  const double dx = c.x - s.anchorPixel.x;
  const double dy = c.y - s.anchorPixel.y;
  const double len = std::hypot(dx, dy);
  if (len > kCoincidenceTolerance) d = {dx / len, dy / len};
  d = Normalised(d);
  Frame f{d};
  const POINT rel{c.x - s.anchorPixel.x, c.y - s.anchorPixel.y};
  const double uc = f.U(rel);
  const double vc = f.V(rel);
  const double side = uc > 0 ? 1.0 : -1.0;
  const double r = s.radiusPixels;
  const double half = (s.textBox.right - s.textBox.left) / 2.0;
  const double reach = LeaderExtensionPixels() + half;
  const bool outside = std::fabs(uc) >= r;
  // Outside the circle the line runs from the rim outwards past the text; inside, a radius line
  // runs from the rim inwards past it. With r = 50 and reach = 25, uc = 80 gives 50 to 105, and uc
  // = 30 gives 50 to 5.
  double from = side * r;
  double to = outside ? uc + side * reach : uc - side * reach;
  // A diameter with the cursor inside spans the whole circle instead, here from -50 to 50.
  if (diameter && !outside) {
    from = -side * r;
    to = side * r;
  }
  auto shift = [&](POINT p) { return POINT{p.x + s.anchorPixel.x, p.y + s.anchorPixel.y}; };
  Line(dc, shift(f.At(from, 0)), shift(f.At(to, 0)));
  const RECT& box = s.textBox;
  const double h = box.bottom - box.top;
  POINT p1 = shift(f.At(uc - half, vc + h / 2));
  POINT p2 = shift(f.At(uc + half, vc + h / 2));
  POINT p3 = shift(f.At(uc + half, vc - h / 2));
  POINT p4 = shift(f.At(uc - half, vc - h / 2));
  MoveToEx(dc, p1.x, p1.y, nullptr);
  LineTo(dc, p2.x, p2.y);
  LineTo(dc, p3.x, p3.y);
  LineTo(dc, p4.x, p4.y);
  LineTo(dc, p1.x, p1.y);
}

void DrawAngleShape(HDC dc, const POINT& c, int shift) {
  FeedbackState& s = Feedback();
  const POINT& v = s.anchorPixel;
  const double radius = std::hypot(c.x - v.x, c.y - v.y);
  if (radius < 1.0) return;
  // Angles measured in the pixel frame (y down), counter-clockwise on screen
  // means decreasing pixel angle; work with the mathematical frame (y up).
  auto angleOf = [](double x, double y) { return Atan2Positive(x, -y); };
  double a1 = angleOf(s.direction.x, s.direction.y);
  double a2 = angleOf(s.direction2.x, s.direction2.y);
  if (shift != 0) std::swap(a1, a2);
  const double ac = angleOf(c.x - v.x, c.y - v.y);
  const double sweep = SweepAngle(a1, a2, 1);
  const double toCursor = SweepAngle(a1, ac, 1);
  // The cursor is off the arc, which is lengthened to reach it. With an arc from 0 to 90 degrees,
  // a cursor at 120 is 30 past the end and 240 before the start, so a2 moves; at 300 the figures
  // are 210 and 60, so a1 moves.
  if (toCursor > sweep) {
    DesignDatabase* doc = Interaction().document;
    const double arrow = doc != nullptr ? WorldTextHeightToPixels(doc->dimensionStyle.arrowSize, 0.0) : 0;
    const double extra = 2.0 * arrow / radius;
    // The arc end nearer the cursor moves on to the cursor's side.
    if (toCursor - sweep < TWO_PI - toCursor) {
      a2 = ac + extra;
    } else {
      a1 = ac - extra;
    }
  }
  const int r = TruncToPixel(radius);
  POINT p1{TruncToPixel(v.x + radius * std::cos(a1)), TruncToPixel(v.y - radius * std::sin(a1))};
  POINT p2{TruncToPixel(v.x + radius * std::cos(a2)), TruncToPixel(v.y - radius * std::sin(a2))};
  // GDI draws counter-clockwise from the first point to the second by default, so p1 must come
  // from a1.
  Arc(dc, v.x - r, v.y - r, v.x + r, v.y + r, p1.x, p1.y, p2.x, p2.y);
  const RECT& box = s.textBox;
  Rectangle(dc, c.x, c.y - (box.bottom - box.top), c.x + (box.right - box.left), c.y);
}

void DrawPageFrame(HDC dc, const POINT& at) {
  const FeedbackState& s = Feedback();
  Rectangle(dc, at.x, at.y - s.framePixelSize.y, at.x + s.framePixelSize.x, at.y);
}

// Draws the shape of the state's kind once at `at`.
void DrawShape(HDC dc, const POINT& at, int shift) {
  FeedbackState& s = Feedback();
  switch (s.kind) {
    case kFeedbackRectangle:
      Rectangle(dc, s.anchorPixel.x, s.anchorPixel.y, at.x, at.y);
      break;
    case kFeedbackLine:
    case kFeedbackAnchorLine:
      if (s.kind == kFeedbackAnchorLine && IsOrigin(at)) break;
      Line(dc, s.anchorPixel, at);
      break;
    case kFeedbackCircle: {
      const int r = TruncToPixel(std::hypot(at.x - s.anchorPixel.x, at.y - s.anchorPixel.y));
      Ellipse(dc, s.anchorPixel.x - r, s.anchorPixel.y - r, s.anchorPixel.x + r, s.anchorPixel.y + r);
      break;
    }
    case kFeedbackLineDimension:
      DrawLineDimensionShape(dc, at);
      break;
    case kFeedbackRadiusDimension:
      DrawRadialShape(dc, at, false);
      break;
    case kFeedbackDiameterDimension:
      DrawRadialShape(dc, at, true);
      break;
    case kFeedbackAngleDimension:
      DrawAngleShape(dc, at, shift);
      break;
    case kFeedbackPageFrame:
      DrawPageFrame(dc, at);
      break;
    case kFeedbackPolyline:
      if (IsOrigin(at)) break;
      MoveToEx(dc, s.anchorPixel.x, s.anchorPixel.y, nullptr);
      LineTo(dc, at.x, at.y);
      LineTo(dc, s.secondPixel.x, s.secondPixel.y);
      break;
    case kFeedbackSecondLine:
      if (IsOrigin(at)) break;
      Line(dc, s.secondPixel, at);
      break;
    default:
      break;
  }
}

int ShiftHeld() { return GetKeyState(VK_SHIFT) < 0 ? 1 : 0; }

// The first steps of every dimension preview: the default text size, the
// record that the dimension code sees, and the sample text's size.
void StartPreview(HWND window, int kind, std::uint8_t dimensionKind, const char* sample) {
  // Sets the kind but draws nothing: the caller fills in the geometry and FinishPreview draws.
  // Nothing is removed here, so a band still on screen must be erased first.
  FeedbackState& s = Feedback();
  DesignDatabase* doc = Interaction().document;
  if (doc != nullptr && doc->dimensionStyle.textSize == 0.0) InitDimensionTextSize(*doc);
  s.kind = kind;
  s.dimensionElement = &s.previewRecord;
  s.previewRecord.kind = dimensionKind;
  const double size = doc != nullptr ? doc->dimensionStyle.textSize : 0.0;
  s.textBox = RECT{0, 0, 1, 1};
  HDC dc = GetDC(window);
  if (dc != nullptr) {
    HFONT font = CreateWorldFont(size, 0.0);
    HGDIOBJ old = SelectObject(dc, font);
    DrawText(dc, sample, -1, &s.textBox, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
  }
}

// Draws the first shape at endPixel, for DrawElasticShape to remove later. The geometry, endPixel
// and shiftState must be final by now.
void FinishPreview(HWND window) {
  ConfineCursor(window);
  HDC dc = FeedbackDC(window);
  if (dc == nullptr) return;
  DrawShape(dc, Feedback().endPixel, Feedback().shiftState);
  ReleaseDC(window, dc);
}

Point World(const POINT& p) { return ScreenToWorld(PixelPoint{p.x, p.y}); }
POINT Pixel(const Point& p) {
  PixelPoint q = WorldToScreen(p);
  return {q.x, q.y};
}

}  // namespace

FeedbackState& Feedback() { return ProgramMember<FeedbackState>(); }

int& OrthoMode() { return ProgramMember<OrthoSetting>().mode; }

void SetOrthoButton(HWND button) { ProgramMember<OrthoSetting>().button = button; }

// Records the start and draws nothing yet. DrawRubberBand passes a nonzero keepWorld because it
// derived x and y from anchorWorld; converting the whole pixels back could shift the anchor.
void BeginRubberBand(HWND window, int x, int y, int kind, int keepWorld) {
  if (kind == 0) return;
  FeedbackState& s = Feedback();
  s.anchorPixel = s.endPixel = POINT{x, y};
  if (keepWorld == 0) s.anchorWorld = World(POINT{x, y});
  ConfineCursor(window);
  s.kind = kind;
}

void DrawElasticShape(HWND window, int x, int y) {
  FeedbackState& s = Feedback();
  if (s.kind == 0 || (x == s.endPixel.x && y == s.endPixel.y)) return;
  POINT to{x, y};
  if (s.kind == kFeedbackRectangle && s.clampEnabled != 0) {
    // A nonzero sense makes clampX a lower bound for x but clampY an upper bound for y; zero
    // reverses each. With clampX = 100 and a nonzero sense, x = 80 becomes 100.
    to.x = s.clampXSense != 0 ? std::max(to.x, s.clampX) : std::min(to.x, s.clampX);
    to.y = s.clampYSense != 0 ? std::min(to.y, s.clampY) : std::max(to.y, s.clampY);
  }
  if (s.kind == kFeedbackLine) OrthoConstrainPixel(to, s.anchorPixel);
  HDC dc = FeedbackDC(window);
  if (dc == nullptr) return;
  bool skipRemoval = s.kind >= kFeedbackPolyline && IsOrigin(s.endPixel);
  // The old shape is removed with the shift state it was drawn with; reading the key first could
  // invert a different arc.
  if (!skipRemoval) DrawShape(dc, s.endPixel, s.shiftState);
  int shift = s.shiftState;
  if (s.kind == kFeedbackAngleDimension) shift = s.shiftState = ShiftHeld();
  DrawShape(dc, to, shift);
  ReleaseDC(window, dc);
  // The constrained point is stored, not the raw mouse position, because the next removal must
  // repeat exactly what was drawn.
  s.endPixel = to;
}

// Returns the removed kind, or 0 if nothing was shown, so that DrawRubberBand can bring it back
// later. The geometry stays in the state for that, but the clamp is dropped.
int EraseRubberBand(HWND window) {
  FeedbackState& s = Feedback();
  const int kind = s.kind;
  if (kind == 0) return 0;
  if (!(kind >= kFeedbackPolyline && IsOrigin(s.endPixel))) {
    HDC dc = FeedbackDC(window);
    if (dc != nullptr) {
      DrawShape(dc, s.endPixel, s.shiftState);
      ReleaseDC(window, dc);
    }
  }
  ClipCursor(nullptr);
  s.kind = 0;
  s.dimensionElement = nullptr;
  s.clampEnabled = 0;
  return kind;
}

// Starts a band of the given kind again. Apart from dimensions and the page frame, the anchor is
// worked out anew from anchorWorld, so it follows a changed view, and the cursor gives the other
// end.
void DrawRubberBand(HWND window, int kind) {
  FeedbackState& s = Feedback();
  if (kind == 0) return;
  if (kind >= kFeedbackLineDimension && kind <= kFeedbackAngleDimension) {
    DrawDimensionRubberBand(window, s.dimensionElement, 0);
  } else if (kind == kFeedbackPageFrame) {
    BeginPageFrame(window, s.frameWorldSize.x, s.frameWorldSize.y);
  } else {
    POINT anchor = Pixel(s.anchorWorld);
    BeginRubberBand(window, anchor.x, anchor.y, kind, 1);
    // The nesting program's line shapes start with nothing drawn: removing
    // a shape "at the anchor" first would leave a stray inverted line.
    if (kind >= kFeedbackPolyline) s.endPixel = POINT{0, 0};
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    DrawElasticShape(window, cursor.x, cursor.y);
  }
}

int IsRubberBandShown() { return Feedback().kind != 0 ? 1 : 0; }

// A nonzero forget outranks restore; with both zero the band is hidden. Hiding twice keeps the
// first result: a circle gives pendingKind = 3, the second call finds kind = 0 and leaves it, and
// a restore draws kind 3.
void RestoreRubberBand(int restore, int forget) {
  FeedbackState& s = Feedback();
  HWND main = Interaction().mainWindow;
  if (forget != 0) {
    s.pendingKind = 0;
  } else if (restore != 0) {
    if (s.pendingKind != 0) {
      const int kind = s.pendingKind;
      s.pendingKind = 0;
      DrawRubberBand(main, kind);
    }
  } else if (s.kind != 0) {
    s.pendingKind = EraseRubberBand(main);
  }
}

void BeginPageFrame(HWND window, double widthMm, double heightMm) {
  FeedbackState& s = Feedback();
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  // Kept in world units so that DrawRubberBand can size the frame for the scale then in force.
  s.frameWorldSize = {widthMm, heightMm};
  PixelPoint size = WorldVectorToPixels({widthMm, heightMm});
  s.framePixelSize = {std::abs(size.x), std::abs(size.y)};
  s.anchorPixel = s.endPixel = cursor;
  ConfineCursor(window);
  s.kind = kFeedbackPageFrame;
  HDC dc = FeedbackDC(window);
  if (dc == nullptr) return;
  DrawShape(dc, cursor, 0);
  ReleaseDC(window, dc);
}

// With keepEnd nonzero, endPixel must already be set; otherwise the preview starts at the second
// point.
void PreviewLineDimension(HWND window, POINT first, POINT second, int keepEnd) {
  FeedbackState& s = Feedback();
  StartPreview(window, kFeedbackLineDimension, kDimLineKind, kLineSample);
  s.anchorPixel = first;
  s.secondPixel = second;
  if (keepEnd == 0) s.endPixel = second;
  s.previewRecord.dimLine.firstPoint = World(first);
  s.previewRecord.dimLine.secondPoint = World(second);
  POINT q = second;
  // The constrained copy serves for the direction only; the measured points stay as they are. From
  // (10, 10) to (50, 40), mode 1 gives q = (50, 10) and direction {1, 0}.
  OrthoConstrainPixel(q, first);
  const double dx = q.x - first.x;
  const double dy = q.y - first.y;
  const double d = std::hypot(dx, dy);
  if (std::fabs(d) > kCoincidenceTolerance) {
    s.direction = {dx / d, dy / d};
  } else if (OrthoMode() == 1) {
    s.direction = {1.0, 0.0};
  } else if (OrthoMode() == 2) {
    s.direction = {0.0, 1.0};
  }
  s.direction = Normalised(s.direction);
  FinishPreview(window);
}

void PreviewRadiusDimension(HWND window, POINT centre, POINT end, int radius) {
  FeedbackState& s = Feedback();
  StartPreview(window, kFeedbackRadiusDimension, kDimRadiusKind, kRadialSample);
  s.anchorPixel = centre;
  s.endPixel = end;
  s.radiusPixels = radius;
  s.previewRecord.dimRadius.centre = World(centre);
  s.previewRecord.dimRadius.anchor = World(end);
  s.previewRecord.dimRadius.value = PixelsToWorldLength(radius);
  FinishPreview(window);
}

void PreviewDiameterDimension(HWND window, POINT centre, POINT end, int radius) {
  FeedbackState& s = Feedback();
  StartPreview(window, kFeedbackDiameterDimension, kDimDiameterKind, kRadialSample);
  s.anchorPixel = centre;
  s.endPixel = end;
  s.radiusPixels = radius;
  s.previewRecord.dimRadius.centre = World(centre);
  s.previewRecord.dimRadius.anchor = World(end);
  // The record holds the diameter while radiusPixels stays a radius; DrawDimensionRubberBand
  // halves the value again.
  s.previewRecord.dimRadius.value = 2.0 * PixelsToWorldLength(radius);
  FinishPreview(window);
}

void PreviewAngleDimension(HWND window, POINT vertex, POINT end, Direction first, Direction second) {
  FeedbackState& s = Feedback();
  StartPreview(window, kFeedbackAngleDimension, kDimAngleKind, kRadialSample);
  s.anchorPixel = vertex;
  s.endPixel = end;
  s.previewRecord.dimAngle.anchor = World(end);
  s.previewRecord.dimAngle.vertex = World(vertex);
  // The positive sweep from the first direction to the second must be the
  // shorter one (pixel frame: y down, so angles are taken with y flipped).
  double a1 = Atan2Positive(first.x, -first.y);
  double a2 = Atan2Positive(second.x, -second.y);
  // A first direction at 90 degrees and a second at 0 sweep 270 degrees the positive way, so they
  // change places and sweep 90.
  if (SweepAngle(a1, a2, 1) > PI) std::swap(first, second);
  s.direction = first;
  s.direction2 = second;
  s.shiftState = ShiftHeld();
  FinishPreview(window);
}

void DrawDimensionRubberBand(HWND window, Element* element, int fromCaller) {
  FeedbackState& s = Feedback();
  // No element is attached and no caller supplies one, so the last preview is rebuilt from
  // previewRecord.
  bool stored = s.dimensionElement == nullptr && fromCaller == 0;
  if (stored || element == nullptr) {
    element = &s.previewRecord;
  }
  switch (element->kind) {
    case kDimLineKind: {
      s.endPixel = Pixel(element->dimLine.anchor);
      PreviewLineDimension(window, Pixel(element->dimLine.firstPoint), Pixel(element->dimLine.secondPoint), 1);
      break;
    }
    case kDimRadiusKind:
    case kDimDiameterKind: {
      const DimRadiusData& d = element->dimRadius;
      // The drawing works with radii: a diameter value of 30 at scale 4 gives a radius of 15 and
      // 60 pixels.
      const double radius = element->kind == kDimDiameterKind ? d.value / 2.0 : d.value;
      const int pixels = TruncToPixel(radius * View().scale);
      if (element->kind == kDimRadiusKind) {
        PreviewRadiusDimension(window, Pixel(d.centre), Pixel(d.anchor), pixels);
      } else {
        PreviewDiameterDimension(window, Pixel(d.centre), Pixel(d.anchor), pixels);
      }
      break;
    }
    case kDimAngleKind: {
      const DimAngleData& d = element->dimAngle;
      Direction d1 = s.direction;
      Direction d2 = s.direction2;
      // A stored preview takes both directions from the state, since PreviewAngleDimension does
      // not record the arms. An element's arms are scaled to unit length, and an arm of zero
      // length leaves the old direction.
      if (!stored) {
        POINT v = Pixel(d.vertex);
        POINT p1 = Pixel(d.armStart);
        POINT p2 = Pixel(d.armEnd);
        double l1 = std::hypot(p1.x - v.x, p1.y - v.y);
        double l2 = std::hypot(p2.x - v.x, p2.y - v.y);
        if (l1 > 0) d1 = {(p1.x - v.x) / l1, (p1.y - v.y) / l1};
        if (l2 > 0) d2 = {(p2.x - v.x) / l2, (p2.y - v.y) / l2};
      }
      PreviewAngleDimension(window, Pixel(d.vertex), Pixel(d.anchor), d1, d2);
      break;
    }
    default:
      return;
  }
  // StartPreview pointed this at previewRecord. The element itself is not copied, so it must exist
  // for as long as the pointer is in use.
  if (!stored) s.dimensionElement = element;
}

namespace {

// Holds one coordinate of p to the anchor's by the ortho mode: 1 keeps the
// line horizontal, 2 vertical, 3 whichever is nearer; 0 leaves p alone.
template <typename P>
void OrthoConstrain(P& p, const P& a) {
  switch (OrthoMode()) {
    case 1:
      p.y = a.y;
      break;
    case 2:
      p.x = a.x;
      break;
    case 3:
      // A tie goes to the horizontal: an offset of (30, -30) becomes (30, 0).
      if (std::abs(p.x - a.x) >= std::abs(p.y - a.y)) {
        p.y = a.y;
      } else {
        p.x = a.x;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void OrthoConstrainPixel(POINT& p, const POINT& a) { OrthoConstrain(p, a); }

void OrthoConstrainPoint(Point& p, const Point& a) { OrthoConstrain(p, a); }

// Returns the previous mode. A line-dimension preview fixes its direction when it starts, so it is
// erased and started again under the new mode; a plain line band picks the mode up at its next
// DrawElasticShape.
int SetOrthoMode(int mode) {
  const int old = OrthoMode();
  OrthoMode() = mode;
  FeedbackState& s = Feedback();
  if (s.kind == kFeedbackLineDimension) {
    HWND main = Interaction().mainWindow;
    const POINT anchor = s.anchorPixel;
    const POINT second = s.secondPixel;
    const POINT end = s.endPixel;
    EraseRubberBand(main);
    s.endPixel = end;
    PreviewLineDimension(main, anchor, second, 1);
  }
  if (HWND button = ProgramMember<OrthoSetting>().button) UpdateButton(button, mode);
  return old;
}

// Returns -1 for a command that does not set the ortho mode, as 0 is itself a mode. Callers must
// test for it before passing the result on.
int OrthoModeForCommand(int command, int buttonState) {
  switch (command) {
    case kCommandOrthoButton:
      return buttonState;
    case kCommandOrthoOff:
      return 0;
    case kCommandOrthoHorizontal:
      return 1;
    case kCommandOrthoVertical:
      return 2;
    case kCommandOrthoNearest:
      return 3;
    default:
      return -1;
  }
}

}  // namespace korv
