#pragma once
// The view port of a tape window: scale and centre, the mapping between world
// millimetres and the surface's client units, fitting a world rectangle to
// the surface, the last mouse position, and the XOR rubber band used for
// measuring and for the zoom window.
#include <functional>

#include "tapetools/tape/draw_surface.h"

namespace korv {

// What a tape window shows besides the moves, read by the entities'
// drawing through the window's view port. They start off and loading a tape
// into the window turns them on; each window has its own.
struct TapeDisplaySwitches {
  bool ShowDatum = false;
  bool ShowPierce = false;
  bool ShowKerf = false;
};

// Zooming in stops here (client units per mm).
inline constexpr double kMaxViewScale = 100000;

class CViewPort {
 public:
  // Client units per mm; always positive.
  double VScale = 1;
  TapeDisplaySwitches Switches;

  DrawSurface* Device() const { return device_; }
  void SetDevice(DrawSurface* surface) { device_ = surface; }
  // Sounded when SetExtents has to limit the scale.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  void VC(const CPoint& v, CPoint& c) const;
  // c and v may be the same object.
  void CV(const CPoint& c, CPoint& v) const;
  void SetCentre(const CPoint& v) { centre_ = v; }
  const CPoint& Centre() const { return centre_; }
  void GetExtents(CPoint& bottomLeft, CPoint& topRight) const;
  // Fits the world rectangle (corners in any order) into the drawing area
  // without margin. A rectangle of no size, or a surface of no size, only
  // moves the centre and keeps the scale.
  void SetExtents(const CPoint& p1, const CPoint& p2);

  void MouseMove(float x, float y);
  void GetMousePosition(CPoint& position) const;
  void GetRubberBandExtents(CPoint& startPoint, CPoint& endPoint) const;

  // Band types: 0 none, 1 straight line, 2 rectangle.
  void ClearRubberBand();
  void StartRubberBand(int type, int style);
  void EndRubberBand();
  void DrawRubberBand();

  int RubberBandType() const { return rubberBandType_; }

 private:
  double Width() const { return device_ ? device_->InsideWidth() : 0; }
  double Height() const { return device_ ? device_->InsideHeight() : 0; }

  DrawSurface* device_ = nullptr;
  std::function<void()> beep_;
  CPoint centre_;
  CPoint mousePoint_;
  int rubberBandType_ = 0;
  int rubberBandStyle_ = kStyleDotted;
  CPoint rubberBandStart_;
  CPoint rubberBandEnd_;
};

}  // namespace korv
