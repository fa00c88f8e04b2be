#include "tapetools/tape/view_port.h"

#include <cmath>

namespace korv {

void CViewPort::VC(const CPoint& v, CPoint& c) const {
  double x = (v.X - centre_.X) * VScale + Width() / 2;
  double y = -(v.Y - centre_.Y) * VScale + Height() / 2;
  c.X = x;
  c.Y = y;
}

void CViewPort::CV(const CPoint& c, CPoint& v) const {
  v.X = (c.X - Width() / 2) / VScale + centre_.X;
  v.Y = -((c.Y - Height() / 2) / VScale) + centre_.Y;
}

void CViewPort::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  CV(CPoint{0, Height()}, bottomLeft);
  CV(CPoint{Width(), 0}, topRight);
}

void CViewPort::SetExtents(const CPoint& p1, const CPoint& p2) {
  CPoint bl{Min(p1.X, p2.X), Min(p1.Y, p2.Y)};
  CPoint tr{Max(p1.X, p2.X), Max(p1.Y, p2.Y)};
  MidPoint(bl, tr, centre_);

  double w = Width();
  double h = Height();
  double rectW = (tr.X - bl.X) * VScale;
  double rectH = (tr.Y - bl.Y) * VScale;
  // Nothing to fit, or nowhere to fit it: keep the scale so the view stays
  // usable (a click without a drag, a window minimised to nothing).
  if (w <= 0 || h <= 0 || (rectW <= 0 && rectH <= 0)) return;

  bool heightDecides = rectW <= 0 || (rectH > 0 && h / w <= rectH / rectW);
  const double scale = heightDecides ? VScale * h / rectH : VScale * w / rectW;
  // A rectangle too large to measure keeps the scale: it stays positive and
  // finite, whatever the world holds.
  if (!std::isfinite(scale) || scale <= 0) return;
  VScale = scale;
  if (VScale > kMaxViewScale) {
    VScale = kMaxViewScale;
    if (beep_) beep_();
  }
}

void CViewPort::MouseMove(float x, float y) {
  ClearRubberBand();
  mousePoint_ = CPoint{x, y};
  if (rubberBandType_ != 0) {
    rubberBandEnd_ = mousePoint_;
    DrawRubberBand();
  }
}

void CViewPort::GetMousePosition(CPoint& position) const { CV(mousePoint_, position); }

void CViewPort::GetRubberBandExtents(CPoint& startPoint, CPoint& endPoint) const {
  CV(rubberBandStart_, startPoint);
  CV(rubberBandEnd_, endPoint);
}

void CViewPort::ClearRubberBand() {
  if (rubberBandType_ != 0) DrawRubberBand();
}

void CViewPort::StartRubberBand(int type, int style) {
  ClearRubberBand();
  rubberBandType_ = type;
  rubberBandStyle_ = style;
  rubberBandStart_ = mousePoint_;
  rubberBandEnd_ = mousePoint_;
  DrawRubberBand();
}

void CViewPort::EndRubberBand() {
  ClearRubberBand();
  rubberBandType_ = 0;
}

void CViewPort::DrawRubberBand() {
  if (!device_) return;
  DrawMode keptMode = device_->GetDrawMode();
  int keptStyle = device_->LineStyle();
  int keptWidth = device_->LineWidth();
  device_->SetDrawMode(DrawMode::kXorPen);
  device_->SetLineStyle(rubberBandStyle_);
  device_->SetLineWidth(1);
  Colour pen = device_->BackColour();
  const CPoint& s = rubberBandStart_;
  const CPoint& e = rubberBandEnd_;
  if (rubberBandType_ == 1) {
    device_->Line(s, e, pen);
  } else if (rubberBandType_ == 2) {
    device_->Line(CPoint{s.X, s.Y}, CPoint{e.X, s.Y}, pen);
    device_->Line(CPoint{e.X, s.Y}, CPoint{e.X, e.Y}, pen);
    device_->Line(CPoint{e.X, e.Y}, CPoint{s.X, e.Y}, pen);
    device_->Line(CPoint{s.X, e.Y}, CPoint{s.X, s.Y}, pen);
  }
  device_->SetDrawMode(keptMode);
  device_->SetLineStyle(keptStyle);
  device_->SetLineWidth(keptWidth);
}

}  // namespace korv
