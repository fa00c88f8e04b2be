#include "tapetools/tape/recording_surface.h"

namespace korv {

RecordedShape RecordingSurface::Start(RecordedShape::Kind kind, Colour colour) const {
  RecordedShape s;
  s.kind = kind;
  s.colour = colour;
  s.style = style_;
  s.width = lineWidth_;
  s.mode = mode_;
  return s;
}

bool RecordingSurface::Clear() {
  shapes_.push_back(Start(RecordedShape::kClear, backColour_));
  return true;
}

bool RecordingSurface::Line(const CPoint& from, const CPoint& to, Colour colour) {
  RecordedShape s = Start(RecordedShape::kLine, colour);
  s.a = from;
  s.b = to;
  shapes_.push_back(s);
  return true;
}

bool RecordingSurface::Circle(const CPoint& centre, double radius, Colour colour) {
  if (radius < 0) return false;
  RecordedShape s = Start(RecordedShape::kCircle, colour);
  s.a = centre;
  s.radius = radius;
  shapes_.push_back(s);
  return true;
}

bool RecordingSurface::Arc(const CPoint& centre, double radius, Colour colour, double startAngle,
                           double endAngle) {
  if (radius < 0) return false;
  RecordedShape s = Start(RecordedShape::kArc, colour);
  s.a = centre;
  s.radius = radius;
  s.startAngle = startAngle;
  s.endAngle = endAngle;
  shapes_.push_back(s);
  return true;
}

std::vector<RecordedShape> RecordingSurface::XorLinesShowing() const {
  std::vector<RecordedShape> showing;
  for (const RecordedShape& s : shapes_) {
    if (s.kind != RecordedShape::kLine || s.mode != DrawMode::kXorPen) continue;
    bool cancelled = false;
    for (auto it = showing.begin(); it != showing.end(); ++it) {
      if (it->a.X == s.a.X && it->a.Y == s.a.Y && it->b.X == s.b.X && it->b.Y == s.b.Y &&
          it->colour == s.colour) {
        showing.erase(it);
        cancelled = true;
        break;
      }
    }
    if (!cancelled) showing.push_back(s);
  }
  return showing;
}

}  // namespace korv
