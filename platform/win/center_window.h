#pragma once
// Window centring: every dialog of the CAD programs is centred when it
// opens, and the common resource library exports the same code as cwCenter.
#include "platform/win/win_types.h"

namespace korv {

// Centres `window` over its parent (the desktop when it has none), `top`
// pixels lower when not 0, kept inside the desktop; size unchanged.
void CenterWindow(HWND window, int top);

}  // namespace korv
