#pragma once
// World drawing primitives (millimetres in, GDI pixels out, with the guard
// box that keeps far-off coordinates away from GDI and the clip box tests
// of a full redraw), pixel helpers, and the drawers of points, lines,
// circles and inter-cut moves. A null device context draws nothing.
#include <cstdint>

#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct LineData;
struct CircleData;
struct IcmData;

void DrawLineWorld(HDC dc, const Point& p, const Point& q);
// The counter-clockwise arc from start to end.
void DrawArcWorld(HDC dc, const Point& centre, const Point& start, const Point& end, double radius);
void DrawCircleWorld(HDC dc, const Point& centre, double radius);

void DrawPixelLine(HDC dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void DrawPixelEllipse(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void DrawPixelArc(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                  std::int32_t xStart, std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd);

// Device contexts with the hollow brush selected, so shapes are outlines.
HDC GetDrawingDC(HWND window);
struct PAINTSTRUCT;
HDC BeginDrawingPaint(HWND window, PAINTSTRUCT* paint);

void DrawPointCross(HDC dc, const Point& point);
void DrawInfiniteLine(HDC dc, const LineData& line);
void DrawMoveLine(HDC dc, const IcmData& move);
void DrawCircleElement(HDC dc, const CircleData& circle);

// The chord step angle whose chord deviates half a pixel from the arc.
double HalfPixelStep(double radius);
// Chords drawn for one arc or circle at most, so that an absurd zoom
// cannot stall the window.
inline constexpr int kMaxChords = 100000;

}  // namespace korv
