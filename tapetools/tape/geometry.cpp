#include "tapetools/tape/geometry.h"

#include <cmath>

namespace korv {

void MidPoint(const CPoint& a, const CPoint& b, CPoint& m) {
  m.X = (b.X + a.X) / 2;
  m.Y = (b.Y + a.Y) / 2;
}

double Distance(const CPoint& a, const CPoint& b) {
  double dy = a.Y - b.Y;
  double dx = a.X - b.X;
  return std::sqrt(dy * dy + dx * dx);
}

double Angle(const CPoint& a, const CPoint& b) {
  double dx = b.X - a.X;
  double dy = b.Y - a.Y;
  if (dx == 0) return dy > 0 ? kPi / 2 : 3 * kPi / 2;
  double t = std::fabs(std::atan(dy / dx));
  if (dx > 0) return dy >= 0 ? t : 2 * kPi - t;
  return dy >= 0 ? kPi - t : kPi + t;
}

}  // namespace korv
