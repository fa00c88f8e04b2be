#pragma once
// The drawing surface a tape window offers its view port and entities:
// size, pen state (style, width, drawing mode) and the few primitives a tape
// is drawn with. Co-ordinates are client units (1/1440 inch, y down).
// A primitive returns false when it could not draw; callers skip it and go on.
#include "tapetools/tape/geometry.h"

namespace korv {

enum class DrawMode { kNormal, kXorPen };

class DrawSurface {
 public:
  virtual ~DrawSurface() = default;

  virtual double InsideWidth() const = 0;
  virtual double InsideHeight() const = 0;

  virtual int LineStyle() const = 0;
  virtual void SetLineStyle(int style) = 0;
  virtual int LineWidth() const = 0;
  virtual void SetLineWidth(int pixels) = 0;
  virtual DrawMode GetDrawMode() const = 0;
  virtual void SetDrawMode(DrawMode mode) = 0;
  virtual Colour BackColour() const = 0;

  virtual bool Clear() = 0;
  virtual bool Line(const CPoint& from, const CPoint& to, Colour colour) = 0;
  virtual bool Circle(const CPoint& centre, double radius, Colour colour) = 0;
  // Counter-clockwise (as seen on the screen) from startAngle to endAngle;
  // equal angles draw the whole circle.
  virtual bool Arc(const CPoint& centre, double radius, Colour colour, double startAngle,
                   double endAngle) = 0;
};

}  // namespace korv
