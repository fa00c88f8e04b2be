// Angle constants, the conversion of angles between degrees and radians,
// and the tolerances of the element model, named once for every caller: a
// copy of π or of a tolerance written again elsewhere drifts from these, and
// a half circle is then treated one way when it lies above its chord and
// another way below.
#pragma once

namespace korv {

// Two points coincide when they agree within this in x and in y (mm).
inline constexpr double kCoincidenceTolerance = 0.0005;
// A line or polyline of another program's drawing that rises out of the
// drawing's plane is laid flat when its whole plan is shorter than its
// whole true length by no more than this (mm): laid flat, it is the shape
// drawn.
inline constexpr double kLayFlatTolerance = 0.01;
// Two holes of one size whose centres lie within this of each other (mm)
// are one hole: a file that lists a hole twice must not have it drilled
// twice.
inline constexpr double kSameHoleTolerance = 0.01;
// Two plate thicknesses are one when they differ by less than this (mm):
// the material list keeps them as text, a DSTV file to two decimals.
inline constexpr double kThicknessTolerance = 0.01;
// Two directions are parallel when both components agree within this.
inline constexpr double kParallelTolerance = 1e-9;
// Two angles (radians) are the same when they differ by less than this;
// a normalised angle this close below 2π counts as 0, and a sweep this
// close to π counts as a half turn.
inline constexpr double kAngleTolerance = 0.0005;
// Two values computed by different roads are the same when they differ by
// less than this: no more than the rounding of the arithmetic.
inline constexpr double kRoundingTolerance = 1e-9;
// A determinant, length, height or sweep computed from coordinates that
// comes out within this of zero is zero: the figure is degenerate (parallel
// lines, coincident centres, touching circles, no sweep). Far inside the
// rounding tolerance, so it takes only what rounding leaves of a true zero.
inline constexpr double kDegenerateTolerance = 1e-12;
// The drawing code works with these nine-decimal values of pi, not the
// machine's full-precision one; stored geometry depends on them. Angles
// from atan2 differ from them in the tenth decimal, far inside the angle
// tolerance.
inline constexpr double PI = 3.141592654;
inline constexpr double TWO_PI = 6.283185307;
inline constexpr double HALF_PI = 1.570796327;

// Users give and read angles in degrees; the model keeps radians. Both ways
// go through these, with the π above.
inline constexpr double DegreesToRadians(double degrees) { return degrees * (1.0 / 180.0) * PI; }
inline constexpr double RadiansToDegrees(double radians) { return radians * 180.0 / PI; }

}  // namespace korv
