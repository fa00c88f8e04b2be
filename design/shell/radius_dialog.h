#pragma once
// The "Circle Size" dialog (RADIUS) of the circle tools: a value taken as a
// radius or a diameter, remembered with the choice and the dialog's place
// for the rest of the program run.
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kRadiusValueField = 105;
inline constexpr int kRadiusChoice = 117;
inline constexpr int kDiameterChoice = 118;
inline constexpr int kRadiusNotPositive = 50340;  // "Radius must be greater than zero"

LRESULT RadiusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 with the radius (half a diameter) in *radius; 0 on Cancel, the close
// box or an empty field.
int RunRadiusDialog(HWND owner, double* radius);

}  // namespace korv
