// The shape development and standard profile tools: their dialogs and
// builders run on the click that gives the reference point.
#include "design/shapes/dialogs/shape_commands.h"
#include "design/shell/radius_dialog.h"
#include "design/shell/tool_click.h"

namespace korv {

bool RunShapeTool(Click& c, int command) {
  if (IsDevelopmentCommand(command)) {
    if (CommandStep() == 0) RunDevelopmentStep(command, c.window, c.dc.sink(), c.design, c.point);
    Reset();
    return true;
  }
  if (IsStandardProfileCommand(command)) {
    if (CommandStep() == 0) {
      RunStandardProfileStep(command, c.window, c.dc.sink(), c.design, c.point, [](HWND owner, double& radius) {
        double chosen = Tool().rememberedRadius;
        if (!RunRadiusDialog(owner, &chosen)) return false;
        Tool().rememberedRadius = chosen;
        radius = chosen;
        return true;
      });
    }
    Reset();
    return true;
  }
  return false;
}

}  // namespace korv
