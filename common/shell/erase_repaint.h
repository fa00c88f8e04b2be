#pragma once
// Draws the drawing area again after an input erased something from it.
#include "platform/win/win_types.h"

namespace korv {

// When an element was erased since the area was last drawn, draws the
// pixels it covered again from the document, as Refresh draws them: what
// the erase painted over (the edges of the parts and holes it crossed)
// comes back. A rubber band on show is taken off first
// and put back after. While a drag holds its elements lifted (erased but
// still in the document at their old place) nothing is drawn yet: the drop
// that ends it draws the area.
void RepaintWhatWasErased(HWND window);

}  // namespace korv
