// The transformer check: the variant, the thickness and the sizes of the
// dialog's record, turned into centreline sizes (with the bend allowance
// of the rectangle sides) in the work copy the development reads.
#pragma once

#include "design/shapes/shape_parameters.h"

namespace korv {

// Error codes of the transformer check beyond the shared ones.
enum TransformerErrorCode : int {
  kErrorTopSides = 11,
  kErrorBottomSides = 12,
  kErrorSlotDiameters = 19,
  kErrorBendRadius = 22,
  kErrorInclinedAngle = 23,
};

// Replaces the work copy with a fresh copy of the record, validates and
// converts it. 1 when valid; 0 with the code in the state's last error
// and no work copy otherwise.
int ValidateTransformer(ShapeLibraryState& state);

// The check's own text of a code (11, 12, 19, 22, 23), null for the codes
// the shared table shows.
const char* TransformerCheckText(int code);

// A side with its bend allowance: the straight part plus one quarter bend.
double BendAllowedSide(double length, double bendRadius);

}  // namespace korv
