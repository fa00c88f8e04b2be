// Geometry constants of the element model, named once for every caller.
#pragma once

namespace korv {

// Two points coincide when they agree within this in x and in y (mm).
inline constexpr double kCoincidenceTolerance = 0.0005;
// Two directions are parallel when both components agree within this.
inline constexpr double kParallelTolerance = 1e-9;
// The drawing code works with these nine-decimal values of pi, not the
// machine's full-precision one; stored geometry depends on them.
inline constexpr double PI = 3.141592654;
inline constexpr double TWO_PI = 6.283185307;

}  // namespace korv
