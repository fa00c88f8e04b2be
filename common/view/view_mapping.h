#pragma once
// The one mapping between world millimetres (y up) and pixels of the
// drawing area (y down): conversions, zoom and pan with the remembered
// previous view, the saved view of printing and preview, the extents
// accumulator, world-size fonts and the clipping of lines to the view and
// of pixel segments to the guard box that keeps GDI coordinates in range.
//
// One mapping per program (View()); every operation below works on it.
#include <cstdint>

#include "common/model/point.h"
#include "platform/text/whole_number.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;
struct Element;
struct LineData;

// Pixels per millimetre at real size.
inline constexpr double kRealSizeScale = 2.67;

struct ViewMapping {
  double xmin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
  double ymin = 0.0;
  double scale = kRealSizeScale;
  double mmPerPixelX = 0.0;
  double mmPerPixelY = 0.0;
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  // Pixels the toolbar takes at the top of the client area (0 when hidden).
  std::int32_t toolbarOffset = 0;

  double prevScale = kRealSizeScale;
  double prevXmin = 0.0;
  double prevXmax = 0.0;
  double prevYmax = 0.0;
  double prevYmin = 0.0;

  std::int32_t savedWidth = 0;
  std::int32_t savedHeight = 0;
  double savedXmin = 0.0;
  double savedXmax = 0.0;
  double savedYmax = 0.0;
  double savedYmin = 0.0;
  double savedScale = kRealSizeScale;

  double extXmin = 0.0;
  double extYmin = 0.0;
  double extXmax = 0.0;
  double extYmax = 0.0;
};

ViewMapping& View();

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
struct ExactPixel {
  double x = 0.0;
  double y = 0.0;
};

// A double truncated toward zero into 32 bits; values beyond the range
// saturate and NaN gives 0, so deep zooms never overflow. Inline: a redraw
// truncates every end of every shape.
inline std::int32_t TruncToPixel(double value) { return TruncatedSaturated<std::int32_t>(value); }
// Whether a pixel point lies a billion pixels or more away: nothing drawn
// from there can reach the window, and text layout there would overflow.
bool PixelFarOff(PixelPoint p);
// a + b held in 32 bits the same way.
std::int32_t AddPixels(std::int32_t a, std::int64_t b);

void RecomputePixelSizes();

Point ScreenToWorld(PixelPoint pixel);
PixelPoint WorldToScreen(const Point& world);
ExactPixel WorldToScreenExact(const Point& world);
// WorldToScreenExact under a mapping the caller has in hand: drawers that
// map many points look the mapping up once.
inline ExactPixel ExactPixelOf(const ViewMapping& v, const Point& world) {
  return {(world.x - v.xmin) / v.mmPerPixelX + 0.5, (v.ymax - world.y) / v.mmPerPixelY + 0.5 + v.toolbarOffset};
}
PixelPoint WorldVectorToPixels(const Point& vector);
Point PixelsToWorldVector(PixelPoint vector);
double PixelsToWorldLength(std::int32_t pixels);
std::int32_t WorldTextHeightToPixels(double height, double angle);
void MoveCursorToPoint(HWND mainWindow, const Point& world);
void GetViewWindow(double* xmin, double* xmax, double* ymax, double* ymin);

void SetViewWindow(double x0, double x1, double y1, double y0);
void ResizeView(std::int32_t width, std::int32_t height);
std::int16_t ZoomToWindow(Point& p, Point& q);
std::int16_t ZoomOutToArea(Point& p, Point& q);
void ZoomOutByTwo();
void TranslateView(const Point& from, const Point& to);
void ZoomLast();
void ZoomExtents(DesignDatabase& design, bool activeOnly);
// Unzoom to real size (command 650): width and the client height less the
// status line.
void UnzoomToRealSize(std::int32_t width, std::int32_t heightLessStatus);
void SaveView();
void RestoreView();
void SetDeviceWindow(std::int32_t width, std::int32_t height, const Point& lowerLeft, const Point& upperRight);
void FitViewToPage(std::int32_t width, std::int32_t height, double pixelAspect);

void InitExtents(double x, double y);
void AddExtentsX(double x);
void AddExtentsY(double y);
void AddExtentsPoint(double x, double y);
// Grows the accumulator over the document's element list and hands back its
// box widened by 5 per cent on every side. The caller initialises it.
void ComputeElementExtents(DesignDatabase& design, Point& lowerLeft, Point& upperRight, bool activeOnly);

// A new world-size font (the caller deletes it).
HFONT CreateWorldFont(double height, double angle);
bool TextHasLineBreak(const Element* text);

std::int16_t ClipLineToView(const LineData& line, Point& p, Point& q);
std::int16_t RayAtX(const ExactPixel& p0, const ExactPixel& p1, double x, ExactPixel& out);
std::int16_t RayAtY(const ExactPixel& p0, const ExactPixel& p1, double y, ExactPixel& out);
std::int16_t ClipSegmentToGuardBox(ExactPixel& p, ExactPixel& q);
std::int16_t ClipSegmentToGuardBox(const ViewMapping& v, ExactPixel& p, ExactPixel& q);

}  // namespace korv
