#include "tapetools/viewer/form_surface.h"

#include <cmath>

#include "platform/forms/form.h"
#include "tapetools/tape/geometry.h"

namespace korv {

namespace {

// Colours are 0x00BBGGRR on both sides; only the low three bytes count.
std::uint32_t FormColour(Colour colour) { return static_cast<std::uint32_t>(colour) & 0xFFFFFF; }

// Coordinates far outside any window would overflow the pixel arithmetic.
bool Drawable(double v) { return std::isfinite(v) && std::fabs(v) < 1e9; }

long Pixel(double twips) { return std::lround(twips / kTwipsPerPixel); }

// Whether an arc's two ends fall on one pixel as the form places them: on
// its circle of whole pixels about the centre's pixel.
bool EndsOnOnePixel(double radius, double startAngle, double endAngle) {
  const double r = static_cast<double>(Pixel(radius));
  return std::lround(r * std::cos(startAngle)) == std::lround(r * std::cos(endAngle)) &&
         std::lround(r * std::sin(startAngle)) == std::lround(r * std::sin(endAngle));
}

}  // namespace

FormSurface::SizeHold::SizeHold(FormSurface& surface) : surface_(surface), outer_(!surface.sizeHeld_) {
  if (!outer_) return;
  surface_.heldWidth_ = surface_.form_.ScaleWidth();
  surface_.heldHeight_ = surface_.form_.ScaleHeight();
  surface_.sizeHeld_ = true;
}

FormSurface::SizeHold::~SizeHold() {
  if (outer_) surface_.sizeHeld_ = false;
}

double FormSurface::InsideWidth() const { return sizeHeld_ ? heldWidth_ : form_.ScaleWidth(); }
double FormSurface::InsideHeight() const { return sizeHeld_ ? heldHeight_ : form_.ScaleHeight(); }
int FormSurface::LineStyle() const { return form_.DrawStyle; }
void FormSurface::SetLineStyle(int style) { form_.DrawStyle = style; }
int FormSurface::LineWidth() const { return form_.DrawWidth; }
void FormSurface::SetLineWidth(int pixels) { form_.DrawWidth = pixels; }
DrawMode FormSurface::GetDrawMode() const {
  return form_.DrawMode == kDrawXorPen ? DrawMode::kXorPen : DrawMode::kNormal;
}
void FormSurface::SetDrawMode(DrawMode mode) {
  form_.DrawMode = mode == DrawMode::kXorPen ? kDrawXorPen : kDrawCopyPen;
}
Colour FormSurface::BackColour() const { return static_cast<Colour>(form_.BackColor); }

bool FormSurface::Clear() {
  if (!form_.Loaded()) return false;
  form_.Cls();
  return true;
}

bool FormSurface::Line(const CPoint& from, const CPoint& to, Colour colour) {
  if (!form_.Loaded()) return false;
  if (!Drawable(from.X) || !Drawable(from.Y) || !Drawable(to.X) || !Drawable(to.Y)) return false;
  form_.Line(from.X, from.Y, to.X, to.Y, FormColour(colour));
  return true;
}

bool FormSurface::Circle(const CPoint& centre, double radius, Colour colour) {
  if (!form_.Loaded() || radius < 0) return false;
  if (!Drawable(centre.X) || !Drawable(centre.Y) || !Drawable(radius)) return false;
  form_.Circle(centre.X, centre.Y, radius, FormColour(colour));
  return true;
}

bool FormSurface::Arc(const CPoint& centre, double radius, Colour colour, double startAngle, double endAngle) {
  if (!form_.Loaded() || radius < 0) return false;
  if (!Drawable(centre.X) || !Drawable(centre.Y) || !Drawable(radius)) return false;
  if (radius < kTwipsPerPixel) {
    // Client y points down.
    const double x1 = centre.X + radius * std::cos(startAngle), y1 = centre.Y - radius * std::sin(startAngle);
    const double x2 = centre.X + radius * std::cos(endAngle), y2 = centre.Y - radius * std::sin(endAngle);
    form_.Line(x1, y1, x2, y2, FormColour(colour));
    return true;
  }
  if (startAngle != endAngle && EndsOnOnePixel(radius, startAngle, endAngle)) {
    // The form draws an arc whose ends fall on one pixel as its whole
    // circle. A short one is that pixel, or the short line between its
    // ends; one that goes nearly all the way round is drawn in two halves.
    double sweep = endAngle - startAngle;
    if (sweep <= 0) sweep += 2 * kPi;
    if (sweep > kPi) {
      const double middle = startAngle + sweep / 2;
      form_.Circle(centre.X, centre.Y, radius, FormColour(colour), startAngle, middle);
      form_.Circle(centre.X, centre.Y, radius, FormColour(colour), middle, endAngle);
      return true;
    }
    const double x = centre.X + radius * std::cos(startAngle), y = centre.Y - radius * std::sin(startAngle);
    form_.Line(x, y, x + kTwipsPerPixel, y, FormColour(colour));
    return true;
  }
  form_.Circle(centre.X, centre.Y, radius, FormColour(colour), startAngle, endAngle);
  return true;
}

}  // namespace korv
