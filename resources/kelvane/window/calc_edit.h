#pragma once
// The calculating edit control: an edit field (window class
// "Orvane_CalcEdit") whose typed expression is evaluated when the field is
// left. The user sees the typed text while editing and the result after
// leaving; a program reading the field gets the result, one setting it sets
// the expression.
#include "platform/win/win_types.h"

namespace korv::kelvane {

LRESULT CalcEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class for the library's instance as a superclass of the
// system edit class, usable from every module. False when a class of that
// name exists already or registration fails.
bool RegisterCalcEdit(HINSTANCE instance);
bool UnregisterCalcEdit(HINSTANCE instance);

}  // namespace korv::kelvane
