// The messages of the shape checks, shown in a box captioned " Error ",
// and the confirmations of a passed Check (" No Error ").
#pragma once

#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kErrorCaption[] = " Error ";
inline constexpr const char kNoErrorCaption[] = " No Error ";

// The general text of a code, null when the code has none.
const char* DevelopmentErrorText(int code);
// Shows the general text of the state's last error (nothing for codes
// without one).
void ShowDevelopmentError(HWND owner);
void ShowDevelopmentError(HWND owner, int code);
// The right cylinder's own texts for 2, 3 and 4, the general ones else.
void ShowCylinderError(HWND owner, int code);
// A message of a check's own, with the error caption.
void ShowCheckMessage(HWND owner, const char* text);
void ShowNoError(HWND owner, const char* text);

// The checks' own texts.
inline constexpr const char kObliqueCylinderLengthText[] = " Invalid Length for the Oblique Cylinder ";
inline constexpr const char kObliqueConeBaseText[] = " Invalid base Diameter ( bigger ) ";
inline constexpr const char kCutsIntersectText[] = " Invalid Parameters ( oblique cuts are intersecting ) ";
inline constexpr const char kTopCutText[] = " Invalid Top Cut Angle ";
inline constexpr const char kBottomCutText[] = " Invalid Bottom Cut Angle ";
inline constexpr const char kEqualConeDiametersText[] =
    " Top and bottom Diameters are equal: that is a cylinder. Use Development of a Right Cylinder ";
inline constexpr const char kLobsterAngleText[] = " Invalid lobster-back bend angle ( A ) ";
inline constexpr const char kLobsterRadiusText[] = " Invalid lobster-back bend radius ( R ) ";
inline constexpr const char kLobsterParametersText[] = " Invalid lobster-back bend parameters ";
inline constexpr const char kLobsterPiecesText[] = " Invalid number of pieces ";
inline constexpr const char kLobsterRightPiecesText[] = " Invalid number of pieces ( must be 2 or more ) ";

}  // namespace korv
