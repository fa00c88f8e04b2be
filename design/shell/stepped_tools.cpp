// The tools whose clicks a step function of the shared code takes (copies
// and moves, queries, dimensions, the quick lines, the print area), and the
// view and active-point tools, which only remember a point.
#include "common/annot/dimension_commands.h"
#include "common/device/area_printing.h"
#include "common/edit/copy_transform.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/quick_lines.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/query_dialogs.h"
#include "common/resource_ids/command_ids.h"
#include "design/shell/tool_click.h"
#include "platform/win/window.h"

namespace korv {

namespace {


// A step function of the shared code: the step it returns is the tool's next.
template <typename F>
void Stepped(F stepFunction) {
  // The step is read before the call and stored after it, so the returned value replaces any step
  // set during the call. A function called with 0 that returns 1 gets the next click as step 1;
  // returning 0 starts the tool over.
  SetCommandStep(stepFunction(CommandStep()));
}

}  // namespace

// Returns true when the command is one of this group, whatever the click achieved. The click's
// pixel is prepared in two forms because the step functions differ in the type they take.
bool RunSteppedTool(Click& c, int command) {
  DrawSink* dc = c.dc.sink();
  const Pixel pixel{c.pixelX, c.pixelY};
  POINT point{c.pixelX, c.pixelY};
  switch (command) {
    case kCommandZoomIn: case kCommandZoomOut: case kCommandTranslate:
      // The press only keeps the first point and starts the band, a line for Translate and a
      // rectangle for the zooms. HandleLeftButtonUp reads the point back and changes the view.
      Tool().windowSelectStart = c.point;
      Tool().zoomBand = true;
      BeginRubberBand(c.window, c.pixelX, c.pixelY, command == kCommandTranslate ? kFeedbackLine : kFeedbackRectangle, 0);
      return true;
    case kCommandPrintArea:
      SetCommandStep(PrintDrawing(CommandStep(), c.window, c.design, point, c.point));
      // Select is posted, so it is handled after this click and after the step returned by
      // PrintDrawing has been stored.
      PostMessage(c.window, WM_COMMAND, kCommandSelect, 0);
      return true;
    case kCommandCopySingle: case kCommandCopyLine: case kCommandCopyArc: case kCommandCopyGrid: case kCommandMove:
      // One step function serves all five commands and tells them apart by the command number. The
      // lambdas can capture by reference because Stepped calls its function before it returns.
      Stepped([&](int step) {
        return CopyCommandStep(command, step, dc, c.design, c.point,
                               [&](int cmd) { return RunCopyDialog(c.window, cmd); });
      });
      return true;
    case kCommandActivePoint: {
      ToolState& t = Tool();
      // This tool interrupts another one. The saved command and step are put back, so a tool
      // interrupted at step 1 takes the next click as step 1 again.
      SetCurrentCommand(t.savedCommand);
      SetCommandStep(t.savedStep);
      Marker(c, c.point);
      RestoreRubberBand(1, 0);
      return true;
    }
    case kCommandQueryPointToPoint:
      // The two queries take the device context itself, where the drawing tools below take the
      // sink.
      Stepped([&](int step) { return QueryPointToPoint(step, c.dc.dc(), c.design, point, c.point); });
      return true;
    case kCommandQueryEntity:
      Stepped([&](int step) { return QueryEntity(step, c.dc.dc(), c.design, point, c.point); });
      return true;
    case kCommandDimensionLine:
      Stepped([&](int step) { return DimensionLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandDimensionRadius:
      Stepped([&](int step) { return DimensionRadiusCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandDimensionAngle:
      Stepped([&](int step) { return DimensionAngleCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandDimensionDiameter:
      Stepped([&](int step) { return DimensionDiameterCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandHorizontalLine:
      Stepped([&](int step) { return HorizontalLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandVerticalLine:
      Stepped([&](int step) { return VerticalLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandNormalPair:
      Stepped([&](int step) { return NormalLinePairCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case kCommandRectangle:
      Stepped([&](int step) { return RectangleCommand(step, dc, c.design, pixel, c.point); });
      return true;
    // Both commands run the same function, which is not told which of them was chosen.
    case kCommandProfileElementLine: case kCommandProfileElementArc:
      Stepped([&](int step) { return LineFromProfileElementCommand(step, dc, c.design, pixel, c.point); });
      return true;
    default:
      // False lets RunTool offer the click to the next group.
      return false;
  }
}

}  // namespace korv
