// The dialogs of the standard profiles: STDRECT, STDOVAL, STDSEGMENT,
// STDCONE and STDELLIPSE.
#pragma once

#include "platform/win/win_types.h"

namespace korv {

LRESULT RectangleProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlotProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SegmentProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ConeProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with -1 when the user accepts a circle for equal sizes.
LRESULT EllipseProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr const char kPrimaryMessage[] = "Primary Size must be greater then zero.";
inline constexpr const char kSecondaryMessage[] = "Secondary Size must be greater then zero.";
inline constexpr const char kCircleQuestion[] =
    "An ellipse where the major and minor sizes are equal is a Circle.\nIs this what you want?";

}  // namespace korv
