#pragma once
#include "platform/win/win_types.h"

namespace korv {

// Paints a top-level window (its controls included) at most once every
// `intervalMs`: what changed meanwhile is painted together when the
// interval ends, so nothing shown is more than one interval behind. The
// texts the controls hold change at once; only the painting waits. A
// server whose status, counts and buttons change at the start and end of
// each of many transfers a second painted its window for each change, and
// the painting took more of its processor time than the transfers. A
// window that changes seldom paints as soon as it changes. Nothing is
// done for a window that is not a live top-level window.
void PacePainting(HWND window, int intervalMs);

}  // namespace korv
