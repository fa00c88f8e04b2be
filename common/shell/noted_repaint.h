#pragma once
// Draws the drawing area again where an input drew on it out of turn.
#include "platform/win/win_types.h"

namespace korv {

// When an element was erased or drawn on its own since the area was last
// drawn, draws the pixels it covered again from the document, as Refresh
// draws them: what an erase painted over (the edges of the parts and holes
// it crossed) comes back, and what lies over an element drawn on its own is
// over it again. A rubber band on show is taken off first
// and put back after. While a drag holds its elements lifted (erased but
// still in the document at their old place) nothing is drawn yet: the drop
// that ends it draws the area.
void RepaintNotedArea(HWND window);

}  // namespace korv
