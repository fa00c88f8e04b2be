// What the editing, annotation and placed-instance code needs from the
// drawing frame around it: the view mapping, text layout at world size, the
// ortho mode, rubber bands and dimension previews, picking, the drag image,
// and the few user settings these commands read.
//
// The frame installs its implementation once at start-up
// (SetFrameServices); until then a headless stand-in answers: one pixel per
// millimetre, no ortho mode, nothing picked, nothing drawn, and a plain
// character-cell text layout, so the model operations run without a window.
#pragma once

#include <string>

#include "common/model/point.h"
#include "common/model/services.h"
#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;
struct DesignDatabase;

struct Pixel {
  int x = 0;
  int y = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Layout flags of the text measurement: calculate-rectangle, no prefix, no
// clipping, expand tabs; and the same centred.
inline constexpr unsigned kTextLayoutFlags = 0xD40;
inline constexpr unsigned kTextLayoutCentred = 0xD41;

// Rubber-band kinds the commands here start.
inline constexpr int kBandRectangle = 1;
inline constexpr int kBandLine = 2;

// The user settings these commands read (defaults as the settings give them).
struct EditSettings {
  bool fullDrag = false;          // [Display] FullDrag
  bool holdDragRestrict = false;  // [Nest] HoldDragRestrict
  double clearance = 10.0;        // [Nest] Clearance
  int initTextSize = 12;          // [Display] InitTextSize, pixels
  bool componentNameMark = false; // [Display] ComponentNameMark
  bool allowKerfProg = false;     // AllowKerfProg
  int dimensionTextSize = 15;     // [Dimensions] TextSize, pixels
  bool lineMarkingAvailable = false;
  bool nestingProgram = false;    // HostProgram is the nesting program
  std::string programTitle = "Design";  // ProgramTitle: caption of questions
};

class FrameServices {
 public:
  virtual ~FrameServices() = default;

  // View mapping.
  virtual double Scale() { return 1.0; }  // pixels per millimetre
  virtual Pixel WorldToScreen(const Point& p);
  virtual Point ScreenToWorld(const Pixel& p);
  virtual int DrawingAreaHeight() { return 500; }
  // The extents of the design's elements (ComputeElementExtents).
  virtual void ComputeElementExtents(DesignDatabase& design, Point& lowerLeft, Point& upperRight);
  // Gravity field in millimetres (GravityField pixels over the scale).
  virtual double GravityField() { return 5.0 / Scale(); }
  // The cursor's place, in world units and pixels.
  virtual Point CursorWorld() { return {}; }
  virtual Pixel CursorPixel() { return {}; }
  virtual bool ShiftHeld() { return false; }

  // Width and height in pixels of the text laid out with the world-size
  // font of the given height (millimetres) and angle (radians).
  virtual Pixel MeasureTextPixels(const std::string& text, double height, double angle,
                                  unsigned flags);

  // Ortho mode: 0 off, 1 horizontal, 2 vertical, 3 nearer axis.
  virtual int OrthoMode() { return orthoMode_; }
  virtual void SetOrthoMode(int mode) { orthoMode_ = mode; }
  virtual Point OrthoConstrainPoint(const Point& p, const Point& reference);

  // Rubber bands and dimension previews.
  virtual void BeginRubberBand(int /*kind*/, const Pixel& /*anchor*/) {}
  virtual void EraseRubberBand() {}
  virtual void PreviewLineDimension(const Pixel& /*from*/, const Pixel& /*to*/) {}
  virtual void PreviewRadiusDimension(const Pixel& /*centre*/, int /*radiusPixels*/) {}
  virtual void PreviewDiameterDimension(const Pixel& /*centre*/, int /*radiusPixels*/) {}
  virtual void PreviewAngleDimension(const Pixel& /*vertex*/, const Point& /*u1*/,
                                     const Point& /*u2*/) {}
  // The preview of an existing dimension while its text is dragged.
  virtual void DrawDimensionRubberBand(DesignDatabase& /*design*/, Element* /*dimension*/,
                                       const Pixel& /*at*/) {}
  virtual void EraseDimensionRubberBand() {}

  // Picking: the element of the kind under the point within the gravity
  // field (slot tells apart the picks of a two-element command), and the
  // profile element under the point.
  virtual Element* FindElementAtPoint(DesignDatabase& /*design*/, const Point& /*p*/, int /*kind*/,
                                      int /*slot*/) {
    return nullptr;
  }
  virtual Element* SnapToAnyProfile(DesignDatabase& /*design*/, const Point& /*p*/) {
    return nullptr;
  }

  // The drag image: drawing between Begin and End is recorded; the image is
  // replayed with the not-xor-pen raster operation at a pixel offset, so a
  // second play at the same offset removes it.
  virtual DrawSink* BeginImageRecording() { return nullptr; }
  virtual void EndImageRecording() {}
  virtual void PlayImage(const Pixel& /*offset*/) {}
  virtual void DeleteImage() {}
  // Texts drawn as their frames only while off.
  virtual void SetTextRendering(bool /*on*/) {}
  // A closed line through pixel points with the drag pen (boundary pen).
  virtual void DrawFramePolyline(DrawSink* /*dc*/, const Pixel* /*points*/, int /*count*/) {}
  virtual PenRef BoundaryPen() { return kPenByState; }
  // The pen of an unselected inter-cut move (feed or rapid).
  virtual PenRef MovePen(bool /*feed*/) { return kPenByState; }

  // The value window of the drag.
  virtual void ShowValueWindow() {}
  virtual void HideValueWindow() {}

  // The running command and its step (the shell's CurrentCommand and
  // CommandStep), posting a command to the main window, the mode cursor and
  // the mouse capture.
  virtual int CurrentCommand() { return command_; }
  virtual void SetCurrentCommand(int command) { command_ = command; }
  virtual int CommandStep() { return step_; }
  virtual void SetCommandStep(int step) { step_ = step; }
  virtual void PostCommand(int /*command*/) {}
  virtual void SetModeCursor(int /*command*/) {}
  virtual void CaptureMouse() {}
  virtual void ReleaseMouse() {}

  EditSettings settings;

 private:
  int orthoMode_ = 0;
  int command_ = 0;
  int step_ = 0;
};

FrameServices& Frame();
// Installs the frame's services (null: the headless stand-in again) and
// returns the ones they replace.
FrameServices* SetFrameServices(FrameServices* services);

// A synchronous run the user waits for: while it lives the mouse stays with
// the frame's window and the status sink (when there is one) shows the
// wait cursor; both are given back however the run ends.
class FrameBusy {
 public:
  explicit FrameBusy(StatusSink* status);
  ~FrameBusy();
  FrameBusy(const FrameBusy&) = delete;
  FrameBusy& operator=(const FrameBusy&) = delete;

 private:
  StatusSink* status_;
};

// Pixel length in world units at the current scale.
double FramePixelsToWorld(double pixels);
}  // namespace korv
