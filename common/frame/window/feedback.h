#pragma once
// Rubber-band feedback: the one provisional shape that follows the mouse
// while a command waits for its next point (rectangle, line, circle,
// dimension outline with a sample text, page frame). Every shape is drawn
// with the inverting raster operation, so drawing it twice removes it and
// leaves the drawing area exactly as it was. The ortho mode constrains line
// feedback and line-dimension previews to horizontal or vertical.
#include <cstdint>

#include "common/model/element.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

enum FeedbackKind : int {
  kFeedbackNone = 0,
  kFeedbackRectangle = 1,
  kFeedbackLine = 2,
  kFeedbackCircle = 3,
  kFeedbackLineDimension = 4,
  kFeedbackRadiusDimension = 5,
  kFeedbackDiameterDimension = 6,
  kFeedbackAngleDimension = 7,
  kFeedbackPageFrame = 8,
  kFeedbackPolyline = 9,
  kFeedbackAnchorLine = 10,
  kFeedbackSecondLine = 11,
};

struct Direction {
  double x = 1.0;
  double y = 0.0;
};

struct FeedbackState {
  int kind = 0;
  POINT anchorPixel;
  POINT endPixel;
  POINT secondPixel;
  Point anchorWorld{};
  Point frameWorldSize{};
  POINT framePixelSize;
  Direction direction;
  Direction direction2;
  RECT textBox;
  int radiusPixels = 0;
  int shiftState = 0;
  Element* dimensionElement = nullptr;
  Element previewRecord;
  int clampEnabled = 0;
  int clampX = 0;
  int clampY = 0;
  int clampXSense = 0;
  int clampYSense = 0;
  int pendingKind = 0;
};
FeedbackState& Feedback();

// 0 free, 1 horizontal, 2 vertical, 3 whichever is nearer.
int& OrthoMode();
// The four-state ortho button of the status line, kept in step.
void SetOrthoButton(HWND button);

void BeginRubberBand(HWND window, int x, int y, int kind, int keepWorld);
void DrawElasticShape(HWND window, int x, int y);
int EraseRubberBand(HWND window);
void DrawRubberBand(HWND window, int kind);
int IsRubberBandShown();
void RestoreRubberBand(int restore, int forget);
void BeginPageFrame(HWND window, double widthMm, double heightMm);
void PreviewLineDimension(HWND window, POINT first, POINT second, int keepEnd);
void PreviewRadiusDimension(HWND window, POINT centre, POINT end, int radius);
void PreviewDiameterDimension(HWND window, POINT centre, POINT end, int radius);
void PreviewAngleDimension(HWND window, POINT vertex, POINT end, Direction first, Direction second);
void DrawDimensionRubberBand(HWND window, Element* dimension, int fromCaller);
int SetOrthoMode(int mode);
void OrthoConstrainPixel(POINT& point, const POINT& anchor);
void OrthoConstrainPoint(Point& point, const Point& anchor);

// Commands that set the ortho mode.
int OrthoModeForCommand(int command, int buttonState);

}  // namespace korv
