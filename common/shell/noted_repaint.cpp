#include "common/shell/noted_repaint.h"

#include "common/draw/draw_state.h"
#include "common/edit/drag.h"
#include "common/frame/window/feedback.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// A dimension's rubber band is drawn from the dimension it follows, which
// taking it off forgets: it cannot be put back, so the repaint waits.
bool BandCanBeRestored() {
  const int kind = Feedback().kind;
  return kind < kFeedbackLineDimension || kind > kFeedbackAngleDimension;
}

}  // namespace

void RepaintNotedArea(HWND window) {
  RECT erased;
  if (!AreaToRepaint(&erased) || window == nullptr) return;
  if (GetDragState().DragAnchorElement != nullptr || !BandCanBeRestored()) return;
  const bool band = IsRubberBandShown() != 0;
  // A restore some other code still owes stays its own: the repaint waits.
  if (band && Feedback().pendingKind != 0) return;
  if (band) RestoreRubberBand(0, 0);
  InvalidateRect(window, &erased, true);
  UpdateWindow(window);
  ForgetAreaToRepaint();
  if (band) RestoreRubberBand(1, 0);
}

}  // namespace korv
