#pragma once
// A form's client area as a tape drawing surface: client units are the
// form's twips, the XOR pen draws on the form's backing so that drawing a
// band twice leaves the pixels as they were. An arc smaller than a pixel is
// drawn as its chord: the same pixel or two, without building a curve.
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

  // While a SizeHold lives, the inside size is measured once: a redraw maps
  // every point through it, and the client area cannot change meanwhile.
  class SizeHold {
   public:
    explicit SizeHold(FormSurface& surface);
    ~SizeHold();
    SizeHold(const SizeHold&) = delete;
    SizeHold& operator=(const SizeHold&) = delete;

   private:
    FormSurface& surface_;
    bool outer_;
  };

 private:
  Form& form_;
  bool sizeHeld_ = false;
  double heldWidth_ = 0;
  double heldHeight_ = 0;
};

}  // namespace korv
