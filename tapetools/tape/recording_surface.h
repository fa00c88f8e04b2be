#pragma once
// A drawing surface that draws nothing and records every primitive with the
// pen state it was drawn in. Tests and headless tools use it to see what a
// tape draws.
#include <vector>

#include "tapetools/tape/draw_surface.h"

namespace korv {

struct RecordedShape {
  enum Kind { kClear, kLine, kCircle, kArc } kind = kLine;
  CPoint a;          // line start or circle centre
  CPoint b;          // line end
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
  Colour colour = 0;
  int style = 0;
  int width = 1;
  DrawMode mode = DrawMode::kNormal;
};

class RecordingSurface : public DrawSurface {
 public:
  RecordingSurface(double width = 6000, double height = 4000) : width_(width), height_(height) {}

  void Resize(double width, double height) {
    width_ = width;
    height_ = height;
  }

  double InsideWidth() const override { return width_; }
  double InsideHeight() const override { return height_; }
  int LineStyle() const override { return style_; }
  void SetLineStyle(int style) override { style_ = style; }
  int LineWidth() const override { return lineWidth_; }
  void SetLineWidth(int pixels) override { lineWidth_ = pixels; }
  DrawMode GetDrawMode() const override { return mode_; }
  void SetDrawMode(DrawMode mode) override { mode_ = mode; }
  Colour BackColour() const override { return backColour_; }

  bool Clear() override;
  bool Line(const CPoint& from, const CPoint& to, Colour colour) override;
  // A negative radius cannot be drawn: the call fails and records nothing.
  bool Circle(const CPoint& centre, double radius, Colour colour) override;
  bool Arc(const CPoint& centre, double radius, Colour colour, double startAngle,
           double endAngle) override;

  const std::vector<RecordedShape>& Shapes() const { return shapes_; }
  void Forget() { shapes_.clear(); }

  // The XOR-drawn lines still showing: a line drawn twice in XOR mode
  // cancels out, as it does on a screen. Lines are compared by their ends.
  std::vector<RecordedShape> XorLinesShowing() const;

 private:
  RecordedShape Start(RecordedShape::Kind kind, Colour colour) const;

  double width_;
  double height_;
  int style_ = 0;
  int lineWidth_ = 1;
  DrawMode mode_ = DrawMode::kNormal;
  Colour backColour_ = Rgb(255, 255, 255);
  std::vector<RecordedShape> shapes_;
};

}  // namespace korv
