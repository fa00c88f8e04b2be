// The tools whose clicks a step function of the shared code takes (copies
// and moves, queries, dimensions, the quick lines, the print area), and the
// view and active-point tools, which only remember a point.
#include "common/annot/dimension_commands.h"
#include "common/edit/copy_transform.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/quick_lines.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/printing.h"
#include "common/frame/window/query_dialogs.h"
#include "design/shell/tool_click.h"
#include "platform/win/window.h"

namespace korv {

namespace {


// A step function of the shared code: the step it returns is the tool's next.
template <typename F>
void Stepped(F stepFunction) {
  SetCommandStep(stepFunction(CommandStep()));
}

}  // namespace

bool RunSteppedTool(Click& c, int command) {
  DrawSink* dc = c.dc.sink();
  const Pixel pixel{c.pixelX, c.pixelY};
  POINT point{c.pixelX, c.pixelY};
  switch (command) {
    case 500: case 550: case 835:
      Tool().windowSelectStart = c.point;
      Tool().zoomBand = true;
      BeginRubberBand(c.window, c.pixelX, c.pixelY, command == 835 ? kFeedbackLine : kFeedbackRectangle, 0);
      return true;
    case 1700:
      SetCommandStep(PrintDrawing(CommandStep(), c.window, c.design, point, c.point));
      PostMessage(c.window, WM_COMMAND, kCommandSelect, 0);
      return true;
    case 2150: case 2200: case 2250: case 2300: case 2350:
      Stepped([&](int step) {
        return CopyCommandStep(command, step, dc, c.design, c.point,
                               [&](int cmd) { return RunCopyDialog(c.window, cmd); });
      });
      return true;
    case kCommandActivePoint: {
      ToolState& t = Tool();
      SetCurrentCommand(t.savedCommand);
      SetCommandStep(t.savedStep);
      Marker(c, c.point);
      RestoreRubberBand(1, 0);
      return true;
    }
    case 3050:
      Stepped([&](int step) { return QueryPointToPoint(step, c.dc.dc(), c.design, point, c.point); });
      return true;
    case 3100:
      Stepped([&](int step) { return QueryEntity(step, c.dc.dc(), c.design, point, c.point); });
      return true;
    case 3150:
      Stepped([&](int step) { return DimensionLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 3200:
      Stepped([&](int step) { return DimensionRadiusCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 3250:
      Stepped([&](int step) { return DimensionAngleCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 3300:
      Stepped([&](int step) { return DimensionDiameterCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 5100:
      Stepped([&](int step) { return HorizontalLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 5150:
      Stepped([&](int step) { return VerticalLineCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 5200:
      Stepped([&](int step) { return NormalLinePairCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 5550:
      Stepped([&](int step) { return RectangleCommand(step, dc, c.design, pixel, c.point); });
      return true;
    case 5500: case 6600:
      Stepped([&](int step) { return LineFromProfileElementCommand(step, dc, c.design, pixel, c.point); });
      return true;
    default:
      return false;
  }
}

}  // namespace korv
