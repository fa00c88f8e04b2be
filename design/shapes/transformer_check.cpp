/*
 * Turns the dialog's transformer record into a checked work copy with centreline sizes.
 * ValidateTransformer copies the record, settles the relief, shifts the sizes by the thickness and
 * passes the copy to the check of its variant. That order matters, because the variant checks and
 * the bend allowance work on the shifted sizes and radius. A failure stores its code and drops the
 * copy; on success the copy stays in the state for DevelopTransformer to use up.
 */
#include "design/shapes/transformer_check.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "design/shapes/shape_checks.h"

namespace korv {

namespace {

// Returns 0 so that callers can return its result directly. The reset ends the life of the copy,
// so the caller's reference to it must not be used afterwards.
int Fail(ShapeLibraryState& state, int code) {
  state.developmentError = code;
  state.transformerCopy.reset();
  return 0;
}

// The inside bend radius R - t/2 must be at least t: t > (2/3)·R fails.
bool BendTooTight(const TransformerParameters& p) {
  // With R = 15 and t = 10 the limit is 10 and the bend passes; R = 14 lowers it to about 9.33 and
  // fails.
  return p.thickness - kCoincidenceTolerance > (2.0 / 3.0) * p.bendRadius;
}

int CheckRectangleToRectangle(TransformerParameters& p) {
  double r = p.bendRadius;
  p.topX = BendAllowedSide(p.topX, r);
  p.topY = BendAllowedSide(p.topY, r);
  p.bottomX = BendAllowedSide(p.bottomX, r);
  p.bottomY = BendAllowedSide(p.bottomY, r);
  // Tested after the allowance, which can use up a short side: 4 with radius 10 becomes about
  // -0.29 and is refused.
  if (p.topX <= 0 || p.topY <= 0) return kErrorTopSides;
  if (p.bottomX <= 0 || p.bottomY <= 0) return kErrorBottomSides;
  // Every side must take the material, not only top X and bottom Y.
  if (p.topX < p.thickness || p.topY < p.thickness || p.bottomX < p.thickness || p.bottomY < p.thickness) {
    return kErrorThicknessTooBig;
  }
  if (BendTooTight(p)) return kErrorBendRadius;
  return 0;
}

int CheckCircleToRectangle(TransformerParameters& p) {
  double r = p.bendRadius;
  p.bottomX = BendAllowedSide(p.bottomX, r);
  p.bottomY = BendAllowedSide(p.bottomY, r);
  if (p.bottomX <= 0 || p.bottomY <= 0) return kErrorBottomSides;
  if (p.topDiameter < 0) return kErrorTopDiameter;
  if (p.bottomX < p.thickness || p.topDiameter < p.thickness) return kErrorThicknessTooBig;
  if (BendTooTight(p)) return kErrorBendRadius;
  if (std::fabs(p.inclinedAngle) >= 90) return kErrorInclinedAngle;
  return 0;
}

int CheckCircleToSlot(const TransformerParameters& p) {
  if (p.topDiameter <= 0) return kErrorTopDiameter;
  if (p.bottomDiameter <= 0) return kErrorBottomDiameter;
  if (p.bottomDiameter >= p.topDiameter) return kErrorSlotDiameters;
  if (p.bottomX <= p.bottomDiameter) return kErrorBottomSides;
  if (p.topDiameter < p.thickness || p.bottomDiameter < p.thickness) return kErrorThicknessTooBig;
  if (p.bottomX < p.thickness) return kErrorThicknessTooBig;
  return 0;
}

int CheckSemiCircleToRectangle(const TransformerParameters& p) {
  if (p.topDiameter <= 0) return kErrorTopDiameter;
  if (p.bottomDiameter <= 0) return kErrorBottomDiameter;
  if (p.topDiameter < p.thickness || p.bottomDiameter < p.thickness) return kErrorThicknessTooBig;
  if (BendTooTight(p)) return kErrorBendRadius;
  return 0;
}

}  // namespace

// For length 100 and radius 10 this gives 100 - 20 + 15.71 = 95.71; a radius of 0 leaves the
// length unchanged.
double BendAllowedSide(double length, double bendRadius) { return length - 2 * bendRadius + PI * bendRadius / 2; }

int ValidateTransformer(ShapeLibraryState& state) {
  state.developmentError = 0;
  state.transformerCopy = state.transformer;
  TransformerParameters& p = *state.transformerCopy;
  int variant = GetTransformerVariant(p);
  if (variant == 0) return Fail(state, kErrorNotAvailable);
  if (p.thickness < 0) return Fail(state, kErrorThicknessNegative);
  if (!p.sideCut) p.cornerRelief = 0;
  if (p.cornerRelief) {
    p.reliefSize = std::fabs(p.reliefSize);
    // A relief size below a coincidence counts as none.
    if (p.reliefSize < kCoincidenceTolerance) p.reliefSize = 0;
  }
  // Inside sizes grow by one thickness and outside sizes shrink by one, half at each end; the
  // radius moves by half of that. With thickness 2, an inside diameter of 100 becomes 102 and a
  // radius of 10 becomes 11.
  double v = p.dimensionSide == kDimensionInside    ? p.thickness
             : p.dimensionSide == kDimensionOutside ? -p.thickness
                                                    : 0.0;
  if (v != 0) {
    for (double* size : {&p.topDiameter, &p.bottomDiameter, &p.topX, &p.topY, &p.bottomX, &p.bottomY}) *size += v;
    p.bendRadius += v / 2;
  }
  if (p.height <= 0) return Fail(state, kErrorHeight);
  int code = 0;
  switch (variant) {
    case 1:
      code = CheckRectangleToRectangle(p);
      break;
    case 2:
      code = CheckCircleToRectangle(p);
      break;
    case 3:
      code = CheckCircleToSlot(p);
      break;
    // Variant 0 has already returned, so this branch takes the semi-circle variant, 4.
    default:
      code = CheckSemiCircleToRectangle(p);
      break;
  }
  if (code != 0) return Fail(state, code);
  return 1;
}

// Has a case for each TransformerErrorCode value; a code added there without one here yields null.
const char* TransformerCheckText(int code) {
  switch (code) {
    case kErrorTopSides:
      return " Invalid Length for Top X or Top Y ";
    case kErrorBottomSides:
      return " Invalid Length for Bottom X or Bottom Y ";
    case kErrorSlotDiameters:
      return " Bottom Diameter cannot be bigger or equal to Top Diameter ";
    case kErrorBendRadius:
      return " Inside Bend Radius is smaller than Thickness of the material ";
    case kErrorInclinedAngle:
      return " Incorrect inclined angle ";
    default:
      return nullptr;
  }
}

}  // namespace korv
