// The drilling extensions' hole-set tools: a regular set made at its
// picked origin, a set edited by a pick, single holes included and
// excluded.
#include "common/frame/pick/pick.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/model/hole_sets.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "design/holes/hole_set_commands.h"
#include "design/shell/tool_click.h"

namespace korv {

namespace {

void EditSetTool(Click& c) {
  Element* set = FindHoleSetAtPoint(c.design, c.point, Tolerance());
  if (set == nullptr) {
    ShowError(kErrorNoElement);
    return;
  }
  EditHoleSetCommand(c.window, c.dc.sink(), c.design, set);
  Reset();
}

void IncludeExcludeTool(Click& c) {
  Element* set = FirstSelectedSet(c.design);
  if (set == nullptr) return;
  Point p = c.point;
  Element* picked = FindHoleAtPoint(set, p, Tolerance());
  if (picked == nullptr && set->set.params.setKind == kRandomSet) {
    // A random set takes a point or a full circle in as a new hole.
    Point q = c.point;
    picked = FindElementAtPoint(c.design, q, Tolerance(), 0, kPointKind, 0);
    if (picked == nullptr) {
      q = c.point;
      Element* circle = FindElementAtPoint(c.design, q, Tolerance(), 0, kCircleKind, 0);
      if (circle != nullptr && circle->circle.arc == 0) picked = circle;
    }
  }
  if (picked == nullptr) {
    ShowError(kErrorNoElement);
    return;
  }
  ToggleSetHoleExclusion(c.window, c.dc.sink(), c.design, set, picked);
}

}  // namespace

bool RunHoleSetTool(Click& c, int command) {
  switch (command) {
    case kCommandRectangularSet: case kCommandCircularSet: case kCommandLinearSet: case kCommandGridSet:
      CreateHoleSetCommand(c.window, c.dc.sink(), c.design, SetKindOfCommand(command), c.point.x, c.point.y);
      ShowPrompt(static_cast<unsigned>(command));
      Reset();
      return true;
    case kCommandEditSet:
      EditSetTool(c);
      return true;
    case kCommandSetIncludeExclude:
      IncludeExcludeTool(c);
      return true;
    default:
      return false;
  }
}

}  // namespace korv
