/*
 * Changes the view mapping for a command and then repaints the drawing area, in that order, so the
 * repaint uses the new mapping.
 */
#include "design/shell/view_tools.h"

#include "common/view/view_commands.h"
#include "common/view/view_mapping.h"
#include "design/shell/design_shell.h"
#include "platform/win/window.h"

namespace korv {

void ApplyImmediateView(HWND window, int command) {
  RECT r{};
  GetClientRect(window, &r);
  const int width = r.right - r.left;
  // One caption height comes off the client height: 600 with a caption of 20 gives 580.
  const int height = r.bottom - r.top - GetSystemMetrics(SM_CYCAPTION);
  if (command == kCommandZoomAll || command == kCommandZoomActive) {
    ZoomExtents(CurrentDesign(), command == kCommandZoomActive);
  } else {
    ApplyImmediateViewCommand(command, CurrentDesign(), width, height);
  }
  RepaintDrawingArea(window);
}

void CompleteAreaView(HWND window, int command, const Point& first, const Point& second) {
  CompleteAreaViewCommand(command, first, second);
  RepaintDrawingArea(window);
}

}  // namespace korv
