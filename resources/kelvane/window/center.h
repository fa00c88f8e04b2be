#pragma once
// Window centring, exported by the common resource library as cwCenter and
// called by every dialog of the CAD programs when it opens.
#include "platform/win/win_types.h"

namespace korv::kelvane {

// Centres `window` over its parent (the desktop when it has none), `top`
// pixels lower when not 0, kept inside the desktop; size unchanged.
void CenterWindow(HWND window, int top);

}  // namespace korv::kelvane
