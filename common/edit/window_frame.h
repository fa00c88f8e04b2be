// The frame services of the editing, annotation and drag commands over the
// program's drawing window: the program's view mapping, text layout with
// world-size fonts, the ortho mode and rubber bands of the feedback code,
// picking within the gravity field, the drag image as a recording replayed
// with the not-xor-pen raster operation, the running command of the shell
// and the drag's value window.
#pragma once

#include "common/annot_core/frame_services.h"
#include "platform/win/gdi.h"
#include "platform/win/win_types.h"

namespace korv {

struct UserSettings;

class WindowFrameServices : public FrameServices {
 public:
  explicit WindowFrameServices(HWND drawingWindow);
  ~WindowFrameServices() override;
  WindowFrameServices(const WindowFrameServices&) = delete;
  WindowFrameServices& operator=(const WindowFrameServices&) = delete;

  // The drag's value window (CreateValueEditWindow), shown while dragging.
  void SetValueWindow(HWND window) { valueWindow_ = window; }
  // The gravity field in pixels ([Mouse] GravityField).
  void SetGravityPixels(double pixels) { gravityPixels_ = pixels; }

  double Scale() override;
  Pixel WorldToScreen(const Point& p) override;
  Point ScreenToWorld(const Pixel& p) override;
  int DrawingAreaHeight() override;
  void ComputeElementExtents(DesignDatabase& design, Point& lowerLeft, Point& upperRight) override;
  double GravityField() override;
  Point CursorWorld() override;
  Pixel CursorPixel() override;
  bool ShiftHeld() override;
  Pixel MeasureTextPixels(const std::string& text, double height, double angle,
                          unsigned flags) override;
  int OrthoMode() override;
  void SetOrthoMode(int mode) override;
  Point OrthoConstrainPoint(const Point& p, const Point& reference) override;
  void BeginRubberBand(int kind, const Pixel& anchor) override;
  void EraseRubberBand() override;
  void PreviewLineDimension(const Pixel& from, const Pixel& to) override;
  void PreviewRadiusDimension(const Pixel& centre, int radiusPixels) override;
  void PreviewDiameterDimension(const Pixel& centre, int radiusPixels) override;
  void PreviewAngleDimension(const Pixel& vertex, const Point& u1, const Point& u2) override;
  void DrawDimensionRubberBand(DesignDatabase& design, Element* dimension, const Pixel& at) override;
  void EraseDimensionRubberBand() override;
  Element* FindElementAtPoint(DesignDatabase& design, const Point& p, int kind, int slot) override;
  Element* SnapToAnyProfile(DesignDatabase& design, const Point& p) override;
  DrawSink* BeginImageRecording() override;
  void EndImageRecording() override;
  void PlayImage(const Pixel& offset) override;
  void DeleteImage() override;
  void DrawFramePolyline(DrawSink* dc, const Pixel* points, int count) override;
  PenRef BoundaryPen() override;
  PenRef MovePen(bool feed) override;
  void ShowValueWindow() override;
  void HideValueWindow() override;
  int CurrentCommand() override;
  void SetCurrentCommand(int command) override;
  int CommandStep() override;
  void SetCommandStep(int step) override;
  void PostCommand(int command) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;

 private:
  HWND window_;
  HWND valueWindow_ = nullptr;
  double gravityPixels_ = 5.0;
  HDC recordingDc_ = nullptr;
  HMETAFILE image_ = nullptr;
  DrawSink* recordingSink_ = nullptr;
};

// The user settings these commands read.
void ApplyUserSettings(EditSettings& settings, const UserSettings& user);

}  // namespace korv
