/*
 * Carries out the view commands by handing each to one function of the view mapping. Immediate
 * commands run through ApplyImmediateViewCommand, area commands through CompleteAreaViewCommand
 * once both points are known. Neither paints, so a new mapping shows only after a repaint such as
 * the one RepaintDrawingArea forces.
 */
#include "common/view/view_commands.h"

#include "common/view/view_mapping.h"
#include "platform/win/window.h"

namespace korv {

bool IsAreaViewCommand(int command) {
  return command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate;
}

bool IsImmediateViewCommand(int command) {
  switch (command) {
    case kCommandZoomLast:
    case kCommandRealSize:
    case kCommandPanOut:
    case kCommandRefresh:
    case kCommandZoomAll:
    case kCommandZoomActive: return true;
    default: return false;
  }
}

bool ApplyImmediateViewCommand(int command, DesignDatabase& design, int clientWidth, int heightLessStatus) {
  switch (command) {
    case kCommandZoomLast: ZoomLast(); return true;
    case kCommandRealSize: UnzoomToRealSize(clientWidth, heightLessStatus); return true;
    case kCommandPanOut: ZoomOutByTwo(); return true;
    // Refresh leaves the mapping alone but still counts as handled.
    case kCommandRefresh: return true;
    case kCommandZoomAll: ZoomExtents(design, false); return true;
    case kCommandZoomActive: ZoomExtents(design, true); return true;
    default: return false;
  }
}

// The points come by value: the zooms sort and widen them in place, and the caller's own stay as
// picked.
bool CompleteAreaViewCommand(int command, Point first, Point second) {
  switch (command) {
    case kCommandZoomIn: return ZoomToWindow(first, second) == 1;
    case kCommandZoomOut: return ZoomOutToArea(first, second) == 1;
    case kCommandTranslate: TranslateView(first, second); return true;
    default: return false;
  }
}

void RepaintDrawingArea(HWND window) {
  InvalidateRect(window, nullptr, true);
  UpdateWindow(window);
}

}  // namespace korv
