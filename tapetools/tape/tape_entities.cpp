#include "tapetools/tape/tape_entities.h"

#include <cmath>

#include "tapetools/tape/view_port.h"

namespace korv {
namespace {

// Keeps the surface's pen for the span of one entity's drawing.
class PenScope {
 public:
  PenScope(DrawSurface& surface, const CAttribute& attribute)
      : surface_(surface), style_(surface.LineStyle()), width_(surface.LineWidth()) {
    surface_.SetLineStyle(attribute.AStyle);
    surface_.SetLineWidth(attribute.AWidth);
  }
  ~PenScope() {
    surface_.SetLineStyle(style_);
    surface_.SetLineWidth(width_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  DrawSurface& surface_;
  int style_;
  int width_;
};

bool KerfTracesShown(const CViewPort& view) {
  return view.Switches.ShowKerf && view.VScale >= kDetailScale;
}

void UseKerfPen(DrawSurface& surface) {
  surface.SetLineStyle(kStyleDashed);
  surface.SetLineWidth(1);
}

}  // namespace

void CLine::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{Min(LStart.X, LEnd.X), Min(LStart.Y, LEnd.Y)};
  topRight = CPoint{Max(LStart.X, LEnd.X), Max(LStart.Y, LEnd.Y)};
}

void CLine::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!surface) return;
  PenScope pen(*surface, LAttribute);
  CPoint p1, p2;
  view.VC(LStart, p1);
  view.VC(LEnd, p2);
  surface->Line(p1, p2, LAttribute.AColour);

  if (!KerfTracesShown(view) || (LAttribute.AKerf != 1 && LAttribute.AKerf != 3)) return;
  double a = Angle(LStart, LEnd) + (LAttribute.AKerf == 1 ? kPi / 2 : -kPi / 2);
  // Client y points down, so the world offset's y is negated.
  double dx = view.VScale * std::cos(a);
  double dy = -view.VScale * std::sin(a);
  UseKerfPen(*surface);
  surface->Line(CPoint{p1.X + dx, p1.Y + dy}, CPoint{p2.X + dx, p2.Y + dy}, LAttribute.AColour);
}

void CArc::ArcUpdate() {
  radius_ = (Distance(AStart, ACentre) + Distance(AEnd, ACentre)) / 2;
  startAngle_ = Angle(ACentre, AStart);
  endAngle_ = Angle(ACentre, AEnd);
}

void CArc::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{ACentre.X - radius_, ACentre.Y - radius_};
  topRight = CPoint{ACentre.X + radius_, ACentre.Y + radius_};
}

void CArc::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!surface) return;
  PenScope pen(*surface, AAttribute);
  if (ADirection != 0 && ADirection != 1) return;
  // A clockwise arc is the counter-clockwise arc from its end to its start.
  double from = ADirection == 0 ? startAngle_ : endAngle_;
  double to = ADirection == 0 ? endAngle_ : startAngle_;
  CPoint c;
  view.VC(ACentre, c);
  surface->Arc(c, radius_ * view.VScale, AAttribute.AColour, from, to);

  if (!KerfTracesShown(view) || (AAttribute.AKerf != 1 && AAttribute.AKerf != 3)) return;
  // Left of travel is inside a counter-clockwise arc and outside a clockwise one.
  bool inside = (AAttribute.AKerf == 1) == (ADirection == 0);
  double kerfRadius = inside ? radius_ - 1 : radius_ + 1;
  UseKerfPen(*surface);
  surface->Arc(c, kerfRadius * view.VScale, AAttribute.AColour, from, to);
}

void CDatum::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{DPoint.X - 1, DPoint.Y - 1};
  topRight = CPoint{DPoint.X + 1, DPoint.Y + 1};
}

void CDatum::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!view.Switches.ShowDatum || !surface) return;
  PenScope pen(*surface, DAttribute);
  CPoint p;
  view.VC(DPoint, p);
  // Client units throughout, so the symbol keeps its size at every zoom.
  surface->Line(CPoint{p.X - 150, p.Y}, CPoint{p.X + 150, p.Y}, DAttribute.AColour);
  surface->Line(CPoint{p.X, p.Y - 150}, CPoint{p.X, p.Y + 150}, DAttribute.AColour);
  surface->Circle(p, 100, DAttribute.AColour);
}

void CPierce::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = PPoint;
  topRight = PPoint;
}

void CPierce::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!view.Switches.ShowPierce || view.VScale < kDetailScale || !surface) return;
  PenScope pen(*surface, PAttribute);
  CPoint p;
  view.VC(PPoint, p);
  surface->Circle(p, 100, PAttribute.AColour);
}

}  // namespace korv
