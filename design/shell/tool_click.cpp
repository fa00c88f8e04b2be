/*
 * Wraps the frame's picking, feedback, dialog and snap calls so that a mouse tool passes little
 * more than its Click. What must outlive one click sits in the shell's tool record, which Tool()
 * hands out by reference, so a change made through it is seen by the next click.
 */
#include "design/shell/tool_click.h"

#include "common/annot_core/frame_services.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/value_entry.h"
#include "common/frame/pick/pick.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_point.h"
#include "common/resource_ids/message_ids.h"
#include "design/shell/radius_dialog.h"
#include "platform/win/window.h"

namespace korv {

ToolState& Tool() { return Shell().tool; }

double Tolerance() { return Frame().GravityField(); }

std::uint8_t LineSegment() { return static_cast<std::uint8_t>(Tool().lineSegments != 0); }

std::uint8_t ArcSegment() { return static_cast<std::uint8_t>(Tool().arcSegments != 0); }

void Reset() { SetCommandStep(0); }

void Marker(Click& c, const Point& p) { DrawActivePointMarker(*c.design.marker, c.dc.sink(), p); }

void Draw(Click& c, Element* e) {
  if (e != nullptr) c.dc.sink()->DrawElement(c.design, *e, kPenByState);
}

void LineBand(Click& c) { BeginRubberBand(c.window, c.pixelX, c.pixelY, kFeedbackLine, 0); }

void CircleBand(Click& c) { BeginRubberBand(c.window, c.pixelX, c.pixelY, kFeedbackCircle, 0); }

void HideBand(Click& c) { EraseRubberBand(c.window); }

void PickMode(Click& c) { SendMessage(c.window, WM_COMMAND, kSnapPickElement, 0); }

// Posted, so it is handled only after the current message returns, while PickMode sends and has
// taken effect when it returns.
void RestoreSnap(Click& c) { PostMessage(c.window, WM_COMMAND, static_cast<WPARAM>(Snaps().previousSnapMode), 0); }

// Reports a miss itself, so the caller only tests for null; unlike Made, it leaves the command
// step alone.
Element* PickElement(Click& c, int kind, int slot) {
  Point p = c.point;
  Element* e = FindElementAtPoint(c.design, p, Tolerance(), 0, kind, slot);
  if (e == nullptr) ShowError(kErrorNoElement);
  return e;
}

bool Made(Click& c, Element* e) {
  if (e == nullptr) {
    ShowError(kErrorNotPossible);
    Reset();
    return false;
  }
  Draw(c, e);
  c.design.modified = 1;
  return true;
}

// The value is stored even after Cancel, so test the result before using it.
int AskValue(Click& c, int command, double* value) {
  const int result = RunValueEntryDialog(c.window, command);
  *value = GetValueEntryState().currentValue;
  return result;
}

bool AskCircleSize(Click& c, double* radius) {
  *radius = Tool().rememberedRadius;
  if (!RunRadiusDialog(c.window, radius)) return false;
  // Reached only on acceptance, so a cancelled dialog leaves the next default unchanged.
  Tool().rememberedRadius = *radius;
  return true;
}

void ReturnToRememberedCommand() {
  const int back = Tool().rememberedCommand;
  SetCurrentCommand(back);
  SetModeCursor(back);
  // Prompt ids lie 5 above their command: command 100 would show prompt 105.
  ShowPrompt(static_cast<unsigned>(back + 5));
}

}  // namespace korv
