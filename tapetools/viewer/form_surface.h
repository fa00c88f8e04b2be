#pragma once
// A form's client area as a tape drawing surface: client units are the
// form's twips, the XOR pen draws on the form's backing so that drawing a
// band twice leaves the pixels as they were.
#include "tapetools/tape/draw_surface.h"

namespace korv {

class Form;

class FormSurface : public DrawSurface {
 public:
  explicit FormSurface(Form& form) : form_(form) {}

  double InsideWidth() const override;
  double InsideHeight() const override;
  int LineStyle() const override;
  void SetLineStyle(int style) override;
  int LineWidth() const override;
  void SetLineWidth(int pixels) override;
  DrawMode GetDrawMode() const override;
  void SetDrawMode(DrawMode mode) override;
  Colour BackColour() const override;

  bool Clear() override;
  bool Line(const CPoint& from, const CPoint& to, Colour colour) override;
  bool Circle(const CPoint& centre, double radius, Colour colour) override;
  bool Arc(const CPoint& centre, double radius, Colour colour, double startAngle, double endAngle) override;

 private:
  Form& form_;
};

}  // namespace korv
