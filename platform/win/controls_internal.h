#pragma once
// Inside the layer: helpers the built-in controls and the dialog manager share.
#include "platform/win/window_impl.h"

namespace korv {

// WM_COMMAND to the control's parent with the notification code.
void NotifyParent(HWND control, unsigned code);
// The button kind (BS_*) of a BUTTON-class control, or -1 for others.
int ButtonKind(HWND window);
bool IsEditControl(HWND window);
// Clicks a button as the user would: auto check boxes and radio buttons
// change state, then BN_CLICKED goes to the parent.
void ClickButton(HWND button);

}  // namespace korv
