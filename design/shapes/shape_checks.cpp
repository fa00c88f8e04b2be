/*
 * Tests shape parameters in a fixed order, where the first failed test decides the error code and
 * later tests rely on the earlier ones. Most checks drop the stored work copy, adjust a local copy
 * and store it only at the end, so the entered values stay untouched and a copy exists only after
 * a pass. The right cylinder check instead fills a work struct given by the caller. The error code
 * is one field shared by the checks, so it has to be read before the next check runs.
 */
#include "design/shapes/shape_checks.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/layout_helpers.h"

namespace korv {

namespace {

int Fail(ShapeLibraryState& state, int code) {
  state.developmentError = code;
  return 0;
}

// 90 degrees is excluded because the tangent grows without limit there.
bool AngleOutsideQuarter(double angle) { return angle < 0 || angle >= 90; }

// The measuring point's addition to the base length of one end.
double MeasuredRise(double rise, int measuringPoint, int highPoint) {
  // The rise is the full height of the slanted end across the diameter. With diameter 100 and a 45
  // degree cut it is 100, so a length of 200 becomes 300 from the low point and 250 from the mid
  // point.
  if (rise == 0) return 0;
  if (measuringPoint == highPoint + 1) return rise;      // low point
  if (measuringPoint == highPoint + 2) return rise / 2;  // mid point
  return 0;                                              // high point, centre line
}

}  // namespace

// Yields the diameter at the middle of the wall. A pipe with wall 4 gives 104 whether entered as
// 100 inside or 108 outside.
double ThicknessAdjusted(double diameter, double thickness, int dimensionSide) {
  if (dimensionSide == kDimensionInside) return diameter + thickness;
  if (dimensionSide == kDimensionOutside) return diameter - thickness;
  return diameter;
}

// Fills the work struct as it goes, so after a failure it is only partly set; result is 1 only
// when the whole check has passed.
int ValidateRightCylinder(ShapeLibraryState& state, const RightCylinderParameters& p, RightCylinderWork& w) {
  state.developmentError = 0;
  w.result = 0;
  if (p.length <= 0) return Fail(state, kErrorLength);
  if (p.thickness < 0) return Fail(state, kErrorThicknessNegative);
  w.effectiveDiameter = ThicknessAdjusted(p.diameter, p.thickness, p.dimensionSide);
  // The thickness is known not to be negative here, so this also catches a negative effective
  // diameter.
  if (p.thickness > w.effectiveDiameter) return Fail(state, kErrorThicknessTooBig);
  if (AngleOutsideQuarter(p.angleA)) return Fail(state, kErrorLeftAngle);
  if (AngleOutsideQuarter(p.angleA2)) return Fail(state, kErrorRightAngle);
  w.riseL = p.angleA == 0 ? 0 : std::tan(DegreesToRadians(p.angleA)) * w.effectiveDiameter;
  w.riseR = p.angleA2 == 0 ? 0 : std::tan(DegreesToRadians(p.angleA2)) * w.effectiveDiameter;
  // The diameter and the connecting cylinders come before the length test,
  // which needs both to be sound.
  if (w.effectiveDiameter <= 0) return Fail(state, kErrorDiameters);
  double r = w.effectiveDiameter / 2;
  // The pipe, shifted sideways by dimD, must stay within the connecting cylinder: with r 50 and
  // dimD 20, dimC has to be at least 140.
  if (p.leftContour == kLeftContourCylinder && (p.dimC <= 0 || std::fabs(p.dimD) + r > p.dimC / 2)) {
    return Fail(state, kErrorLeftConnecting);
  }
  if (p.rightContour == kRightContourCylinder && (p.dimC2 <= 0 || std::fabs(p.dimD2) + r > p.dimC2 / 2)) {
    return Fail(state, kErrorRightConnecting);
  }
  w.dimC = p.dimC;
  w.dimC2 = p.dimC2;
  double hiL = NormalisedAngle(p.angleB - 180);
  double hiR = NormalisedAngle(p.angleB2 - 180);
  w.startAngleL = NormalisedAngle(p.seamAngle - hiL);
  w.startAngleR = NormalisedAngle(p.seamAngle - hiR);
  // Brings the sweep into the range above 0 up to 360. Seam 300 and finish 30 give -270 and then
  // 90, while equal angles give a full turn.
  double sweep = std::fmod(p.finishAngle - p.seamAngle, 360.0);
  if (!std::isfinite(sweep)) sweep = 0;
  while (sweep <= 0) sweep += 360;
  w.sweep = sweep;
  w.baseLength = p.length + MeasuredRise(w.riseL, p.leftMeasuringPoint, kMeasureHighPoint) +
                 MeasuredRise(w.riseR, p.rightMeasuringPoint, kMeasureHighPoint + kRightEndOffset);
  // Tests the length at each whole degree of the full turn, whatever the sweep. The negated
  // comparison also refuses a length that is not a number.
  for (int phi = 0; phi < 360; ++phi) {
    double g = w.baseLength + RightCylinderEndOffset(p, w, false, phi + w.startAngleL) +
               RightCylinderEndOffset(p, w, true, phi + w.startAngleR);
    if (!(g > 0)) return Fail(state, kErrorLength);
  }
  w.circumference = PI * w.effectiveDiameter;
  w.result = 1;
  return 1;
}

int ValidateObliqueCylinder(ShapeLibraryState& state) {
  state.developmentError = 0;
  state.obliqueCylinderCopy.reset();
  ObliqueCylinderParameters c = state.obliqueCylinder;
  if (c.thickness < 0) return Fail(state, kErrorThicknessNegative);
  c.xDiameter = ThicknessAdjusted(c.xDiameter, c.thickness, c.dimensionSide);
  c.yDiameter = ThicknessAdjusted(c.yDiameter, c.thickness, c.dimensionSide);
  if (c.xDiameter <= 0) return Fail(state, kErrorXDiameter);
  if (c.yDiameter <= 0) return Fail(state, kErrorYDiameter);
  if (c.xDiameter < c.thickness || c.yDiameter < c.thickness) return Fail(state, kErrorThicknessTooBig);
  if (AngleOutsideQuarter(c.angleA)) return Fail(state, kErrorLeftAngle);
  if (AngleOutsideQuarter(c.angleA2)) return Fail(state, kErrorRightAngle);
  // From here on the copy holds the complements, so a square end entered as 0 is stored as 90.
  c.angleA = 90 - c.angleA;
  c.angleA2 = 90 - c.angleA2;
  double a = c.yDiameter / 2;
  // Half the rise of the slanted end. With y diameter 100 and an entered angle of 30 it is 50 /
  // tan(60), about 28.87.
  double eL = c.angleA == 90 ? 0 : a / std::tan(DegreesToRadians(c.angleA));
  double eR = c.angleA2 == 90 ? 0 : a / std::tan(DegreesToRadians(c.angleA2));
  // Converts the length to the centre line: one measured at a high point loses half the rise, one
  // at a low point gains it.
  if (c.leftMeasuringPoint == kMeasureHighPoint) c.length -= eL;
  if (c.leftMeasuringPoint == kMeasureLowPoint) c.length += eL;
  if (c.rightMeasuringPoint == kMeasureHighPoint + kRightEndOffset) c.length -= eR;
  if (c.rightMeasuringPoint == kMeasureLowPoint + kRightEndOffset) c.length += eR;
  // Takes the worst case, both ends cutting into the same side.
  if (c.length - eL - eR <= 0) return Fail(state, kErrorLength);
  // The stored seam is turned back a quarter, so 30 becomes 300.
  c.seamAngle -= 90;
  if (c.seamAngle < 0) c.seamAngle += 360;
  state.obliqueCylinderCopy = c;
  return 1;
}

int ValidateObliqueCone(ShapeLibraryState& state) {
  state.developmentError = 0;
  state.obliqueConeCopy.reset();
  ObliqueConeParameters c = state.obliqueCone;
  if (c.thickness < 0) return Fail(state, kErrorThicknessNegative);
  c.smallDiameter = ThicknessAdjusted(c.smallDiameter, c.thickness, c.dimensionSide);
  c.largeDiameter = ThicknessAdjusted(c.largeDiameter, c.thickness, c.dimensionSide);
  // A top diameter of 0 passes the next test, which allows a cone that runs to a point.
  if (c.height <= 0) return Fail(state, kErrorHeight);
  if (c.smallDiameter < 0) return Fail(state, kErrorTopDiameter);
  // The base diameter is tested before the two diameters are compared, so
  // each fault shows its own code.
  if (c.largeDiameter <= 0) return Fail(state, kErrorBottomDiameter);
  if (c.smallDiameter >= c.largeDiameter - kCoincidenceTolerance) return Fail(state, kErrorTopBiggerThanBottom);
  if (c.largeDiameter < c.thickness) return Fail(state, kErrorThicknessTooBig);
  state.obliqueConeCopy = c;
  return 1;
}

bool RightConeDiametersEqual(const RightConeParameters& cone) {
  const double d = ThicknessAdjusted(cone.smallDiameter, cone.thickness, cone.dimensionSide);
  const double D = ThicknessAdjusted(cone.largeDiameter, cone.thickness, cone.dimensionSide);
  return std::fabs(d - D) < kCoincidenceTolerance;
}

int ValidateRightCone(ShapeLibraryState& state) {
  state.developmentError = 0;
  state.rightConeCopy.reset();
  RightConeParameters c = state.rightCone;
  if (c.thickness < 0) return Fail(state, kErrorThicknessNegative);
  c.smallDiameter = ThicknessAdjusted(c.smallDiameter, c.thickness, c.dimensionSide);
  c.largeDiameter = ThicknessAdjusted(c.largeDiameter, c.thickness, c.dimensionSide);
  double d = c.smallDiameter;
  double D = c.largeDiameter;
  if (d < 0) return Fail(state, kErrorTopDiameter);
  if (D <= 0) return Fail(state, kErrorBottomDiameter);
  if (D < c.thickness) return Fail(state, kErrorThicknessTooBig);
  // Equal diameters have no apex: refused whatever the full-height box.
  if (d > D - kCoincidenceTolerance) return Fail(state, kErrorTopBiggerThanBottom);
  if (!c.fullHeight) {
    // Extends the height to the apex: diameters 50 and 100 with height 100 give 200. The refusal
    // of equal diameters above keeps the divisor from being 0. The copy's height therefore means
    // the full height from here on.
    c.height = c.height / (1 - d / D);
    c.fullHeight = 1;
  }
  double H = c.height;
  if (H <= 0) return Fail(state, kErrorHeight);
  if (c.topCutAngle != 0 || c.bottomCutAngle != 0) {
    // Half the apex angle. Heights below are measured down from the apex, so hT is the depth of
    // the top circle and H that of the base.
    double alpha = std::atan(D / (2 * H));
    double hT = H * d / D;
    double cT = DegreesToRadians(c.topCutAngle);
    double cB = DegreesToRadians(c.bottomCutAngle);
    // A top cut that reaches the far generators' direction misses them.
    if (cT < 0 || c.topCutAngle >= 90 || cT + alpha >= PI / 2) return Fail(state, kErrorTopCut);
    // Sine rule in the triangle of top diameter, cut and generator: sT runs along the generator,
    // rT is its vertical part. With d 50, D 100, H 200 and a 30 degree cut, sT is about 34.8 and
    // rT about 33.7.
    double sT = d * std::sin(cT) / std::sin(PI / 2 - alpha - cT);
    double rT = sT * std::cos(alpha);
    if (hT + rT >= H) return Fail(state, kErrorTopCut);
    if (cB < 0 || c.bottomCutAngle >= 90) return Fail(state, kErrorBottomCut);
    double rB = D * std::sin(cB) / std::sin(PI / 2 + alpha - cB) * std::cos(alpha);
    // The highest point of the bottom cut has to stay below the top circle.
    if (!(H - rB > hT)) return Fail(state, kErrorBottomCut);
    // Cuts whose height ranges stay apart pass without a look at their high angles.
    if (!(hT + rT < H - rB)) {
      double F = (H - hT) - rT - rB;
      double bT = NormalisedAngle(c.topHighAngle + 180);
      double bB = NormalisedAngle(c.bottomHighAngle + 180);
      if (rT - sT * std::fabs(c.bottomHighAngle - bT) / 180 + F <= 0 ||
          rB - sT * std::fabs(c.topHighAngle - bB) / 180 + F <= 0) {
        return Fail(state, kErrorCutsIntersect);
      }
    }
  }
  state.rightConeCopy = c;
  return 1;
}

int ValidateLobsterBack(ShapeLibraryState& state) {
  state.developmentError = 0;
  state.lobsterBackCopy.reset();
  LobsterBackParameters c = state.lobsterBack;
  if (c.thickness < 0) return Fail(state, kErrorThicknessNegative);
  c.diameter = ThicknessAdjusted(c.diameter, c.thickness, c.dimensionSide);
  if (c.diameter <= 0) return Fail(state, kErrorDiameters);
  if (c.thickness > c.diameter) return Fail(state, kErrorThicknessTooBig);
  if (c.pieces < 1) return Fail(state, kErrorLobsterPieces);
  // The piece count was tested first, so this cannot divide by zero. A 90 degree bend in 3 pieces
  // gives 30 each.
  double a = c.bendAngle / c.pieces;
  if (!(a > 0 && a <= 90)) return Fail(state, kErrorLobsterAngle);
  if (c.bendRadius <= 0) return Fail(state, kErrorLobsterRadius);
  // The radius of the bend's inner side: bend radius 150 and diameter 100 give 100.
  double k = c.bendRadius - c.diameter / 2;
  // The cosine comparison requires the squared inner chord, 2k² - 2k² cos(a), to be above zero, so
  // it also refuses an angle so small that its cosine rounds to 1.
  if (c.bendRadius <= c.diameter / 2 || 2 * k * k * std::cos(DegreesToRadians(a)) >= 2 * k * k) {
    return Fail(state, kErrorLobsterParameters);
  }
  // The right-cylinder method needs two end pieces and a middle one.
  if (c.method == kLobsterRightMethod && c.pieces < 3) return Fail(state, kErrorLobsterRightPieces);
  state.lobsterBackCopy = c;
  return 1;
}

}  // namespace korv
