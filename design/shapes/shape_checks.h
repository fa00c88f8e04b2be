// The parameter checks of the shape dialogs. Each sets the state's last
// error code (0 when the parameters pass) and returns 1 when they are
// valid, 0 when not; the dialogs show the messages. The checks that leave
// a work copy (thickness applied) store it in the state; a failed check
// drops it.
#pragma once

#include "design/shapes/shape_parameters.h"

namespace korv {

struct RightCylinderWork;

// Error codes of the checks.
enum DevelopmentErrorCode : int {
  kErrorLength = 1,
  kErrorDiameters = 2,
  kErrorLeftConnecting = 3,
  kErrorRightConnecting = 4,
  kErrorNotAvailable = 5,
  kErrorHeight = 10,
  kErrorTopDiameter = 13,
  kErrorBottomDiameter = 14,
  kErrorTopBiggerThanBottom = 15,
  kErrorThicknessNegative = 16,
  kErrorThicknessTooBig = 17,
  kErrorLobsterAngle = 30,
  kErrorLobsterRadius = 31,
  kErrorLobsterParameters = 32,
  kErrorLobsterPieces = 33,
  kErrorLobsterRightPieces = 34,
  kErrorCutsIntersect = 40,
  kErrorTopCut = 41,
  kErrorBottomCut = 42,
  kErrorXDiameter = 50,
  kErrorYDiameter = 51,
  kErrorLeftAngle = 52,
  kErrorRightAngle = 53,
};

// The diameter as the developments use it: plus the thickness when
// dimensioned to the inside, minus it to the outside.
double ThicknessAdjusted(double diameter, double thickness, int dimensionSide);

int ValidateRightCylinder(ShapeLibraryState& state, const RightCylinderParameters& parameters,
                          RightCylinderWork& work);
int ValidateObliqueCylinder(ShapeLibraryState& state);
int ValidateObliqueCone(ShapeLibraryState& state);
int ValidateRightCone(ShapeLibraryState& state);
// Whether the cone's top and bottom diameters, the thickness applied, are
// one (within the coincidence tolerance): a cylinder, refused by the check
// with the code of a top bigger than the bottom.
bool RightConeDiametersEqual(const RightConeParameters& cone);
int ValidateLobsterBack(ShapeLibraryState& state);

}  // namespace korv
