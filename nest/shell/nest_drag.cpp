/*
 * Passes the nesting tools' drag, copy and dimension calls on to the shared editing code,
 * converting points and pixels to the forms it takes. A drag is started first, then moved as often
 * as needed, and ends by being applied or cancelled; its state lives in the shared code, not here.
 */
#include "nest/shell/nest_drag.h"

#include "common/annot/dimension_commands.h"
#include "common/annot_core/frame_services.h"
#include "common/edit/copy_transform.h"
#include "common/edit/drag.h"
#include "common/edit/edit_dialogs.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

double NestPickTolerance() { return Frame().GravityField(); }

bool NestStartDrag(DrawSink* dc, DesignDatabase& document, Element* element, const Point& grab, int pixelX,
                   int pixelY) {
  return StartDrag(dc, document, element, grab.x, grab.y, pixelX, pixelY, false) != 0;
}

void NestMoveDragImage(DrawSink* dc, int pixelX, int pixelY) { MoveDragImage(dc, Pixel{pixelX, pixelY}); }

void NestApplyDrag(DrawSink* dc, DesignDatabase& document, const Point& at, int pixelX, int pixelY) {
  ApplyDrag(dc, document, at.x, at.y, pixelX, pixelY, true);
}

void NestCancelDrag(DrawSink* dc, DesignDatabase& document) { CancelDrag(dc, document, document.container); }

Element* NestDraggedElement() { return GetDragState().DragAnchorElement; }

int NestCopyStep(HWND window, int command, int step, DrawSink* dc, DesignDatabase& document, const Point& point) {
  // The window is bound into the callback, so the shared copy code can open its dialog without
  // knowing the window.
  return CopyCommandStep(command, step, dc, document, point, [window](int cmd) { return RunCopyDialog(window, cmd); });
}

int NestDimensionStep(int command, int step, DrawSink* dc, DesignDatabase& document, int pixelX, int pixelY,
                      const Point& point) {
  const Pixel pixel{pixelX, pixelY};
  switch (command) {
    case kCommandDimensionLine:
      return DimensionLineCommand(step, dc, document, pixel, point);
    case kCommandDimensionRadius:
      return DimensionRadiusCommand(step, dc, document, pixel, point);
    case kCommandDimensionAngle:
      return DimensionAngleCommand(step, dc, document, pixel, point);
    case kCommandDimensionDiameter:
      return DimensionDiameterCommand(step, dc, document, pixel, point);
    default:
      // A command that is no dimension tool leaves the step unchanged, so the caller's state does
      // not move.
      return step;
  }
}

}  // namespace korv
