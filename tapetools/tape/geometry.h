#pragma once
// Units and geometry shared by the tape entities and the view port.
// World co-ordinates are millimetres with y up; angles are radians,
// counter-clockwise from the positive x axis. Client co-ordinates are the
// drawing surface's units (1/1440 inch) with y down.
#include <cstdint>

namespace korv {

inline constexpr double kPi = 3.14159265358979323846;

struct CPoint {
  double X = 0;
  double Y = 0;
};

// A colour coded red + 256 x green + 65536 x blue.
using Colour = std::int32_t;

constexpr Colour Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Line style codes of the drawing surface.
inline constexpr int kStyleSolid = 0;
inline constexpr int kStyleDashed = 1;
inline constexpr int kStyleDotted = 2;
inline constexpr int kStyleDashDot = 3;

template <typename T>
T Min(T a, T b) {
  return a > b ? b : a;
}

template <typename T>
T Max(T a, T b) {
  return a > b ? a : b;
}

void MidPoint(const CPoint& a, const CPoint& b, CPoint& m);
double Distance(const CPoint& a, const CPoint& b);
// Direction of the vector from a to b in [0, 2 pi). Two equal points give
// 3 pi / 2, as a vertical vector that does not point up does.
double Angle(const CPoint& a, const CPoint& b);

}  // namespace korv
