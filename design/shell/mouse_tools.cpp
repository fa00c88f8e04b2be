/*
 * Turns presses, moves and releases of the left button into selection, dragging, view changes and
 * tool clicks. With no command running, a press picks an element or opens a selection box;
 * otherwise the click's point is resolved first and then offered to the tool groups. The three
 * handlers share the tool state, the current command and the command step, so a press leaves there
 * what a later move or release finishes. A drag starts on a held press or a Control press, and the
 * release applies it and puts the remembered command back.
 */
#include "design/shell/mouse_tools.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/annot_core/frame_services.h"
#include "common/edit/box_select.h"
#include "common/edit/drag.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/text_commands.h"
#include "common/edit/value_window.h"
#include "common/frame/pick/pick.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "design/holes/hole_set_commands.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "design/import/exchange_commands.h"
#include "design/shell/file_reports.h"
#include "design/shell/tool_click.h"
#include "design/shell/view_tools.h"
#include "common/shell/window_dc.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

// A group returns true when the command is its own, which ends the search. A command that no group
// claims does nothing.
void RunTool(Click& c) {
  const int command = CurrentCommand();
  if (RunSteppedTool(c, command)) return;
  if (RunConstructionTool(c, command)) return;
  if (RunShapeTool(c, command)) return;
  if (RunHoleSetTool(c, command)) return;
  RunProfileTool(c, command);
}

// The command step serves as a flag here: 1 means that a selection box is open, and the release
// handler closes the box only when it finds 1.
void SelectionDown(HWND window, WindowDc& dc, DesignDatabase& design, const Point& p, const Pixel& pixel,
                   bool doubleClick, unsigned keys) {
  ToolState& t = Tool();
  if (doubleClick) {
    // Text is tried before hole sets, so where both lie within the tolerance the double-click
    // edits the text.
    if (Element* text = FindTextAtPoint(design, p, Tolerance())) {
      EditTextElement(dc.sink(), design, text,
                      [window](int command, std::string& buffer) { return RunTextDialog(window, command, buffer); });
    } else if (Element* set = FindHoleSetAtPoint(design, p, Tolerance())) {
      EditHoleSetCommand(window, dc.sink(), design, set);
    }
    // With step 0 the release that follows does not take this press for the start of a selection
    // box.
    SetCommandStep(0);
    return;
  }
  Element* e = FindEntityAtPoint(design, p, Tolerance());
  if (e == nullptr) {
    SetCommandStep(1);
    BeginRubberBand(window, pixel.x, pixel.y, kFeedbackRectangle, 0);
    t.windowSelectStart = p;
    return;
  }
  // Shift toggles one element and returns before the press is recorded, so a Shift press cannot
  // grow into a drag.
  if (keys & MK_SHIFT) {
    if (IsElementActive(e)) {
      RemoveFromActiveSet(dc.sink(), design, e);
    } else {
      AddToActiveSet(dc.sink(), design, e, false);
    }
    return;
  }
  if (keys & MK_CONTROL) {
    if (DuplicateAndDrag(dc.sink(), design, e, p, pixel) != nullptr) {
      // Zero makes the release go back to plain selection once the duplicate is dropped.
      t.rememberedCommand = 0;
      SetCurrentCommand(kCommandDrag);
    }
  } else if (!IsElementActive(e)) {
    // An element that is already active skips this, so pressing one of several active elements
    // does not drop the others.
    ClearActiveSet(dc.sink(), design);
    AddToActiveSet(dc.sink(), design, e, false);
  }
  // The press is only recorded; HandleMouseMove starts the drag once the button has been held long
  // enough.
  t.pressed = e;
  t.pressPoint = p;
  t.pressX = pixel.x;
  t.pressY = pixel.y;
  t.pressTime = GetTickCount();
}

Point ToWorld(int x, int y) { return ScreenToWorld(PixelPoint{x, y}); }

// A note left by the click takes the place of the prompt. Otherwise the prompt number follows from
// command and step: a command numbered 200 shows prompt 205 at step 0 and 210 at step 1.
void ShowStepPrompt() {
  if (!Tool().clickNote.empty()) {
    ShowStatusText(Tool().clickNote.c_str());
    return;
  }
  const int command = CurrentCommand();
  ShowPrompt(static_cast<unsigned>(command == 0 ? 0 : command + 5 * (CommandStep() + 1)));
}

}  // namespace

void HandleLeftButtonDown(HWND window, bool doubleClick, int x, int y, unsigned keys) {
  ToolState& t = Tool();
  // Capture brings the release to this window even when the mouse has left it; HandleLeftButtonUp
  // gives it back.
  SetCapture(window);
  RestoreRubberBand(1, 0);
  t.buttonDown = true;
  t.clickNote.clear();
  ShowError(0);
  Point p{};
  // With keyboard snap the mouse position is not used, and the point goes into ActivePointCommand
  // as 0, 0.
  if (Snaps().snapMode != kSnapKeyboard) p = ToWorld(x, y);
  DesignDatabase& design = CurrentDesign();
  {
    WindowDc dc(window);
    const Pixel pixel{x, y};
    if (CurrentCommand() == 0) {
      SelectionDown(window, dc, design, p, pixel, doubleClick, keys);
    } else {
      bool ready = true;
      // A double-click in Trim/Extend reaches its tool with the plain mouse point; other clicks go
      // on only if ActivePointCommand gives a nonzero result.
      if (!(CurrentCommand() == kCommandTrimExtend && doubleClick)) {
        ready = ActivePointCommand(design, p, Snaps().snapMode) != 0;
        if (ready) MoveCursorToPoint(window, p);
      }
      if (ready) {
        // The pixel is worked out again from the resolved point, so the tool's world and screen
        // positions agree even when the point is not under the mouse.
        const PixelPoint at = WorldToScreen(p);
        Click click{window, dc, design, p, at.x, at.y, doubleClick, keys};
        RunTool(click);
      }
    }
  }
  // Keyboard snap lasts for one click. The previous mode serves as its own command number, and
  // being posted it takes effect after this handler has returned.
  if (Snaps().snapMode == kSnapKeyboard)
    PostMessage(window, WM_COMMAND, static_cast<WPARAM>(Snaps().previousSnapMode), 0);
  if (Snaps().snapMode != kSnapAngleReference) ShowStepPrompt();
  SetWindowTitle(window, CurrentDesign());
}

void HandleLeftButtonUp(HWND window, int x, int y, unsigned keys) {
  ToolState& t = Tool();
  ReleaseCapture();
  t.buttonDown = false;
  const Point p = ToWorld(x, y);
  DesignDatabase& design = CurrentDesign();
  const int command = CurrentCommand();
  if (command == 0) {
    t.pressed = nullptr;
    if (CommandStep() == 1) {
      EraseRubberBand(window);
      WindowDc dc(window);
      // A box whose diagonal is within the tolerance counts as a click on empty space. With a
      // tolerance of 5, corners 3 and 4 apart still do, and the active set is cleared unless Shift
      // is held.
      if (std::hypot(p.x - t.windowSelectStart.x, p.y - t.windowSelectStart.y) <= Tolerance()) {
        if (!(keys & MK_SHIFT)) ClearActiveSet(dc.sink(), design);
      } else {
        // Running out of memory is caught here so that the step still returns to 0 and the rest of
        // the release is carried out.
        try {
          ActivateBoxedElements(dc.sink(), design, keys, t.windowSelectStart, p);
        } catch (const std::bad_alloc&) {
          ReportOutOfMemory("to activate the boxed entities");
        }
      }
      SetCommandStep(0);
    }
  } else if (command == kCommandDrag) {
    SetCurrentCommand(t.rememberedCommand);
    WindowDc dc(window);
    // The image is brought to the release position before the drag is applied there.
    MoveDragImage(dc.sink(), Pixel{x, y});
    ApplyDrag(dc.sink(), design, p.x, p.y, x, y, true);
    HideValueEditWindow(Shell().valueWindow);
    t.pressed = nullptr;
  } else if (command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate) {
    EraseRubberBand(window);
    t.zoomBand = false;
    SetCurrentCommand(t.rememberedCommand);
    SetModeCursor(t.rememberedCommand);
    // The press stored the first corner in windowSelectStart when RunSteppedTool took the view
    // command.
    CompleteAreaView(window, command, t.windowSelectStart, p);
    RestoreRubberBand(1, 0);
  }
  // A remembered command serves one release only.
  t.rememberedCommand = 0;
  SetWindowTitle(window, design);
  SetModeCursor(CurrentCommand());
  ShowStepPrompt();
}

void AbandonDrag(HWND window) {
  WindowDc dc(window);
  CancelDrag(dc.sink(), CurrentDesign(), CurrentDesign().container);
}

void HandleMouseMove(HWND window, int x, int y, unsigned /*keys*/) {
  ToolState& t = Tool();
  RestoreRubberBand(1, 0);
  DesignDatabase& design = CurrentDesign();
  // The button must be held longer than the delay: at 200 a drag starts from 201 milliseconds. A
  // negative setting is raised to 0 first, as the cast would turn -1 into about 4.29 billion.
  if (t.pressed != nullptr && CurrentCommand() == 0 &&
      GetTickCount() - t.pressTime > static_cast<std::uint32_t>(std::max(0, ProgramConfiguration().user.DelayForMove))) {
    WindowDc dc(window);
    if (BeginPressDrag(dc.sink(), design, t.pressed, t.pressPoint, Pixel{t.pressX, t.pressY}, Pixel{x, y})) {
      t.rememberedCommand = 0;
      SetCurrentCommand(kCommandDrag);
    }
    // Cleared whether or not the drag began, so one press gets one attempt.
    t.pressed = nullptr;
  }
  if (CurrentCommand() == kCommandDrag) {
    WindowDc dc(window);
    MoveDragImage(dc.sink(), Pixel{x, y});
  } else {
    DrawElasticShape(window, x, y);
  }
  SetModeCursor(CurrentCommand());
}

}  // namespace korv
