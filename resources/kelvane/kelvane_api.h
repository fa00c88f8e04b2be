#pragma once
// What the common resource library exports, for the programs that load it:
// the names to look up and the function types behind them.
#include "platform/win/win_types.h"

namespace korv::kelvane {

// void strcalc(text, decimals, out value, out error code, out error position)
using StrCalcFunction = void (*)(const char* calstr, int dec, double* ans, int* xxx, int* erloc);
// void cwCenter(window, offset down from the centre in pixels)
using CwCenterFunction = void (*)(HWND window, int top);

inline constexpr const char* kStrCalcExport = "strcalc";
inline constexpr const char* kCalcEditProcExport = "CalcEditProc";
inline constexpr const char* kCwCenterExport = "cwCenter";

}  // namespace korv::kelvane
