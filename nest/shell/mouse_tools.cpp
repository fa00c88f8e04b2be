/*
 * Turns the window's left button, mouse move and key messages into selecting, dragging and tool
 * steps for the open nest. A press goes to the Select handling or to the running command's tool,
 * and commands without a case here are looked up in NestWork's press and release tables. What a
 * press begins is kept in the shared NestToolState: a pending element, a box corner or a zoom
 * band. A later move or release reads that state, so the handlers depend on the order down, move,
 * up. A drag runs as kCommandDrag until the release drops it.
 */
#include "nest/shell/mouse_tools.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/device/area_printing.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/text_commands.h"
#include "common/edit/value_window.h"
#include "common/frame/pick/pick.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/query_dialogs.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/resource_ids/message_ids.h"
#include "platform/win/dialog.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_commands.h"
#include "common/view/view_mapping.h"
#include "nest/edit/nest_list_ops.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/shell/command_dispatch.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/nest_drag.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "common/shell/window_dc.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

constexpr int kIncrementalCheck = 1;
constexpr const char kFreehandQuestion[] = "Changing Active Point in Freehand mode";

NestToolState& Tool() { return NestProgram().tool; }
double Tolerance() { return NestPickTolerance(); }
// These commands open a band on the press and finish on the release, after which the remembered
// command resumes.
bool IsZoom(int command) { return command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate; }

Point ToWorld(int x, int y) { return ScreenToWorld(PixelPoint{x, y}); }

void ShowStepPrompt() {
  // The prompt number is derived from the command and its step: command 2150 at step 0 shows 2155
  // and at step 1 shows 2160. Select has the fixed prompt 0.
  const int command = CurrentNestCommand();
  ShowPrompt(static_cast<unsigned>(command == 0 ? 0 : command + 5 * (NestCommandStep() + 1)));
}

// An empty entry counts as a missing one, so a part may leave a command unhandled without the
// press failing.
bool RunOtherPart(const std::map<int, NestToolWork>& tools, NestClick& click, int command) {
  auto it = tools.find(command);
  if (it == tools.end() || !it->second) return false;
  it->second(click);
  return true;
}

Element* EntityAt(DesignDatabase& document, Point p) {
  return HitTestComponentMembers(document, document.container, p, Tolerance(), 0);
}

// Handles a press while no command runs. It ends in one of four ways: a text or entity edit on a
// double click, an open selection box, a changed selection, or an element left pending for
// HandleNestMouseMove to drag.
void SelectPress(NestClick& c) {
  NestToolState& t = Tool();
  DesignDatabase& document = c.document;
  if (c.doubleClick) {
    Point p = c.point;
    if ((c.keys & (MK_SHIFT | MK_CONTROL)) == 0) {
      if (Element* text = FindComponentTextAtPoint(document.container, p, Tolerance())) {
        // The text leaves the active set before its dialog opens, so it is not edited while
        // selected.
        RemoveFromActiveSet(c.dc.sink(), document, text);
        HWND window = c.window;
        EditTextElement(c.dc.sink(), document, text,
                        [window](int command, std::string& buffer) { return RunTextDialog(window, command, buffer); });
        return;
      }
    }
    // With Shift or Control held, or with no text under the point, a double click goes to the
    // place entity tool, but only when it hits something.
    if (EntityAt(document, p) != nullptr) RunOtherPart(NestWork().presses, c, kCommandPlaceEntity);
    return;
  }
  Element* e = EntityAt(document, c.point);
  if (e == nullptr) {
    // Step 1 of Select means that a selection box is open. HandleNestLeftButtonUp tests for it and
    // takes windowCorner as the box's first corner.
    SetNestCommandStep(1);
    BeginRubberBand(c.window, c.pixelX, c.pixelY, kFeedbackRectangle, 0);
    t.windowCorner = c.point;
    return;
  }
  // Shift toggles the one element and returns before anything is made pending, so a Shift press
  // cannot start a drag.
  if (c.keys & MK_SHIFT) {
    if (IsElementActive(e)) {
      RemoveFromActiveSet(c.dc.sink(), document, e);
    } else {
      AddToActiveSet(c.dc.sink(), document, e, false);
    }
    return;
  }
  // An element that is already selected keeps the whole selection, so that several elements can be
  // dragged by pressing one of them.
  if (!IsElementActive(e)) {
    ClearActiveSet(c.dc.sink(), document);
    AddToActiveSet(c.dc.sink(), document, e, false);
  }
  if (c.keys & MK_CONTROL) {
    // These two calls may take e itself out of the selection, which is why it is tested again
    // before it is copied.
    DeselectArchived(c.dc.sink(), document);
    DeselectStartEntity(c.dc.sink(), document);
    // A placed part still selected is copied at once and the copy dragged.
    if (IsElementActive(e) && e->kind == kNestElemKind) {
      if (NestWork().copyDragStarts) NestWork().copyDragStarts(document);
      const NestElemData& from = e->nestElem;
      Element* copy = CreatePlacedInstance(document, from.definition, from.position, from.angle, from.mirror, 0, 0,
                                           static_cast<std::uint32_t>(from.geometrySet));
      // The copy takes the next free cutting order and moves the counter on: with the counter at 7
      // the copy gets 7 and the counter becomes 8.
      copy->order = static_cast<std::uint32_t>(document.program->nextCuttingOrder++);
      ClearActiveSet(c.dc.sink(), document);
      AddToActiveSet(c.dc.sink(), document, copy, false);
      if (NestStartDrag(c.dc.sink(), document, copy, c.point, c.pixelX, c.pixelY)) {
        // With 0 remembered, DropDrag returns to Select after the copy is dropped.
        t.rememberedCommand = 0;
        t.nestDrag = true;
        SetCurrentNestCommand(kCommandDrag);
      }
    }
    return;
  }
  // Elements of this kind can be selected but never become pending, so holding the button on one
  // starts no drag.
  if (e->kind == kIcmKind) return;
  // The drag is only prepared here. The press point, pixel and time are kept so that the move
  // handler can wait out the delay and still grab the element where it was pressed.
  t.pending = e;
  t.pressPoint = c.point;
  t.pressX = c.pixelX;
  t.pressY = c.pixelY;
  t.pressTime = GetTickCount();
}

void ActivePointPress(NestClick& c) {
  NestToolState& t = Tool();
  // The command and step that were interrupted to set the point come back first, so they are
  // restored even when the question below is cancelled.
  SetCurrentNestCommand(t.savedCommand);
  SetNestCommandStep(t.savedStep);
  if (Snaps().snapMode == kSnapFreehand &&
      MessageBox(c.window, kFreehandQuestion, kNestTitle, MB_OKCANCEL) != IDOK) {
    RestoreRubberBand(1, 0);
    return;
  }
  DrawActivePointMarker(*c.document.marker, c.dc.sink(), c.point);
  RestoreRubberBand(1, 0);
}

// On a placed part this puts its name text. On an existing text it moves that text to the click.
void NamePress(NestClick& c) {
  Point p = c.point;
  Element* e = EntityAt(c.document, p);
  if (e != nullptr && e->kind == kNestElemKind) {
    PlaceNameText(c.dc.sink(), c.document, e);
  } else if (e != nullptr && e->kind == kTextKind) {
    ClearActiveSet(c.dc.sink(), c.document);
    AddToActiveSet(c.dc.sink(), c.document, e, false);
    // The grab point is the text's own position, not the click, and the drag is applied at the
    // click within the same press. The text therefore moves without the user dragging it.
    if (NestStartDrag(c.dc.sink(), c.document, e, e->textData.position, c.pixelX, c.pixelY)) {
      NestApplyDrag(c.dc.sink(), c.document, c.point, c.pixelX, c.pixelY);
    }
  } else {
    ShowError(kErrorNoComponent);
  }
}

template <typename F>
void Stepped(F stepFunction) {
  // The function gets the current step and its result becomes the new one, so a step that it sets
  // itself while running is overwritten.
  SetNestCommandStep(stepFunction(NestCommandStep()));
}

void ToolPress(NestClick& c, int command) {
  DrawSink* dc = c.dc.sink();
  POINT point{c.pixelX, c.pixelY};
  switch (command) {
    case kCommandZoomIn:
    case kCommandZoomOut:
    case kCommandTranslate:
      // Only the first corner is taken here. The release closes the band and passes both points to
      // CompleteAreaViewCommand.
      Tool().windowCorner = c.point;
      Tool().zoomBand = true;
      BeginRubberBand(c.window, c.pixelX, c.pixelY, command == kCommandTranslate ? kFeedbackLine : kFeedbackRectangle, 0);
      ShowStatusText(command == kCommandTranslate ? "Indicate destination point" : "Open box to extent of zoom area");
      return;
    case kCommandPrintArea:
      SetNestCommandStep(PrintDrawing(NestCommandStep(), c.window, c.document, point, c.point));
      // The return to Select is posted, not sent, so it is handled after this press has finished.
      PostMessage(c.window, WM_COMMAND, kCommandSelect, 0);
      return;
    case kCommandCopySingle:
    case kCommandCopyLine:
    case kCommandCopyArc:
    case kCommandCopyGrid:
    case kCommandMove:
      Stepped([&](int step) { return NestCopyStep(c.window, command, step, dc, c.document, c.point); });
      // Step 0 means that the copy or move is complete. The parts are checked only then, not after
      // each intermediate click.
      if (NestCommandStep() == 0 && NestWork().afterPartsEdited)
        NestWork().afterPartsEdited(c.window, c.document, kIncrementalCheck);
      return;
    case kCommandActivePoint:
      ActivePointPress(c);
      return;
    case kCommandQueryPointToPoint:
      Stepped([&](int step) { return QueryPointToPoint(step, c.dc.dc(), c.document, point, c.point); });
      return;
    case kCommandQueryEntity:
      Stepped([&](int step) { return QueryEntity(step, c.dc.dc(), c.document, point, c.point); });
      return;
    case kCommandDimensionLine:
    case kCommandDimensionRadius:
    case kCommandDimensionAngle:
    case kCommandDimensionDiameter:
      Stepped([&](int step) { return NestDimensionStep(command, step, dc, c.document, c.pixelX, c.pixelY, c.point); });
      return;
    case kCommandName:
      NamePress(c);
      return;
    case kCommandPlaceEntity: {
      Point p = c.point;
      Element* e = EntityAt(c.document, p);
      // The entity becomes the sole selection before the placing tool runs, unless it is already
      // selected, in which case the selection stays as it is.
      if (e != nullptr && !IsElementActive(e)) {
        ClearActiveSet(dc, c.document);
        AddToActiveSet(dc, c.document, e, false);
      }
      if (e != nullptr) RunOtherPart(NestWork().presses, c, kCommandPlaceEntity);
      return;
    }
    default:
      RunOtherPart(NestWork().presses, c, command);
      return;
  }
}

// The drop of a placed or dragged element.
void DropDrag(HWND window, int x, int y, const Point& p) {
  NestToolState& t = Tool();
  NestShell& shell = NestProgram();
  DesignDatabase& document = CurrentDocument();
  // The command to return to is set before the drop is applied, so code called from here on sees
  // that command and no longer kCommandDrag.
  SetCurrentNestCommand(t.rememberedCommand);
  {
    WindowDc dc(window);
    // The image is first brought to the release pixel, as the last mouse move may have been
    // elsewhere.
    NestMoveDragImage(dc.sink(), x, y);
    NestApplyDrag(dc.sink(), document, p, x, y);
    HideValueEditWindow(shell.valueWindow);
    // The placing part's bookkeeping of the drop (archiving parts without a
    // lead-in, the pending move, the fixed run) sees the placed element.
    NestClick click{window, dc, document, p, x, y, false, 0};
    // The release entry is looked up under kCommandDrag explicitly, because the current command
    // has already changed.
    RunOtherPart(NestWork().releases, click, kCommandDrag);
  }
  // The drag state is cleared only after the release entry has run, so that entry can still read
  // it.
  t.placed = nullptr;
  t.nestDrag = false;
  t.pending = nullptr;
  // Renumbering comes before the check of the edited parts, which thus works on the new numbers. A
  // nonzero result of that check repaints the whole window.
  if (NestWork().renumberNest) NestWork().renumberNest(document);
  const long checked =
      NestWork().afterPartsEdited ? NestWork().afterPartsEdited(window, document, kIncrementalCheck) : 0;
  if (checked != 0) InvalidateRect(window, nullptr, true);
}

}  // namespace

void HandleNestLeftButtonDown(HWND window, bool doubleClick, int x, int y, unsigned keys) {
  NestToolState& t = Tool();
  ShowError(0);
  // Capture makes the release arrive here even when the pointer has left the window. It is taken
  // before the early returns below, and HandleNestLeftButtonUp releases it in every case.
  SetCapture(window);
  t.buttonDown = true;
  DesignDatabase& document = CurrentDocument();
  if (OpenNestHeader() == nullptr) return;
  // In Select with keyboard snapping, the press only triggers the snap search and selects nothing.
  if (Snaps().snapMode == kSnapKeyboard && CurrentNestCommand() == 0) {
    SendMessage(window, WM_COMMAND, kSnapSearch, 0);
    return;
  }
  t.pending = nullptr;
  Point p = ToWorld(x, y);
  // The command is read once, since the tool called below may change the current one.
  const int command = CurrentNestCommand();
  if (command != 0) {
    // A running command passes its point through ActivePointCommand under the current snap mode,
    // and a result of 0 drops the press before a tool sees it. Select skips this and works with
    // the raw point.
    if (ActivePointCommand(document, p, Snaps().snapMode) == 0) return;
    MoveCursorToPoint(window, p);
  }
  {
    WindowDc dc(window);
    // For a tool the pixel is worked out again from the world point, so that both name the same
    // place. Select keeps the pixel as clicked.
    const PixelPoint at = command != 0 ? WorldToScreen(p) : PixelPoint{x, y};
    NestClick click{window, dc, document, p, at.x, at.y, doubleClick, keys};
    if (command == 0) {
      SelectPress(click);
    } else {
      ToolPress(click, command);
    }
  }
  // Once a tool has had its press, keyboard snapping gives way to the snap mode used before it.
  if (Snaps().snapMode == kSnapKeyboard)
    PostMessage(window, WM_COMMAND, static_cast<WPARAM>(Snaps().previousSnapMode), 0);
  SetNestWindowTitle(window, document);
  ShowStepPrompt();
}

// Finishes what the press began, by the command current at the release: closes a selection box,
// drops a drag, completes a zoom, or calls the command's release entry. The point is not snapped
// here, unlike at the press.
void HandleNestLeftButtonUp(HWND window, int x, int y, unsigned keys) {
  NestToolState& t = Tool();
  ReleaseCapture();
  t.buttonDown = false;
  const Point p = ToWorld(x, y);
  DesignDatabase& document = CurrentDocument();
  const int command = CurrentNestCommand();
  bool failed = false;
  if (command == 0) {
    t.pending = nullptr;
    if (NestCommandStep() == 1) {
      EraseRubberBand(window);
      WindowDc dc(window);
      // A box smaller than the tolerance both ways counts as a click on empty space and clears the
      // selection, unless Shift is held. With a tolerance of 2, a box of 1 by 1 is a click, while
      // 1 by 3 selects by box.
      if (std::fabs(p.x - t.windowCorner.x) < Tolerance() && std::fabs(p.y - t.windowCorner.y) < Tolerance()) {
        if (!(keys & MK_SHIFT)) ClearActiveSet(dc.sink(), document);
      } else {
        try {
          SelectBoxedNestElements(dc.sink(), document, keys, t.windowCorner, p);
        } catch (const std::bad_alloc&) {
          // Running out of memory is noted so that the step prompt is not shown below. The step
          // still goes back to 0, so Select stays usable.
          failed = true;
        }
      }
      SetNestCommandStep(0);
    }
  } else if (command == kCommandDrag) {
    DropDrag(window, x, y, p);
  } else if (IsZoom(command)) {
    EraseRubberBand(window);
    t.zoomBand = false;
    // The interrupted command is put back before the view changes, while the local command still
    // says which zoom to complete.
    SetCurrentNestCommand(t.rememberedCommand);
    CompleteAreaViewCommand(command, t.windowCorner, p);
    RepaintDrawingArea(window);
    RestoreRubberBand(1, 0);
  } else {
    WindowDc dc(window);
    NestClick click{window, dc, document, p, x, y, false, keys};
    RunOtherPart(NestWork().releases, click, command);
  }
  // This is cleared only here, as the drop and zoom branches above read it.
  t.rememberedCommand = 0;
  SetNestWindowTitle(window, document);
  SetModeCursor(CurrentNestCommand());
  // A release in Select that stays in Select leaves the prompt: the press
  // showed Select's already, and what a command said as it ended on the
  // press (the cutting order's end) stays until the next press.
  const bool stayedInSelect = command == 0 && CurrentNestCommand() == 0;
  if (!failed && StatusState().errorId == 0 && !stayedInSelect) ShowStepPrompt();
}

void HandleNestMouseMove(HWND window, int x, int y, unsigned keys) {
  NestToolState& t = Tool();
  RestoreRubberBand(1, 0);
  DesignDatabase& document = CurrentDocument();
  if (t.pending != nullptr && CurrentNestCommand() == 0 && t.buttonDown) {
    // The button must be held longer than the user's delay plus 100 ms, so a quick click with a
    // slight movement stays a click. A setting of 200 gives 300 ms, and a negative one counts as 0
    // and gives 100 ms.
    const std::uint32_t delay = static_cast<std::uint32_t>(std::max(0, ProgramConfiguration().user.DelayForMove)) + 100;
    if (GetTickCount() - t.pressTime > delay) {
      Element* pending = t.pending;
      // Clearing it first means that a drag is tried once per press, even if it fails to start.
      t.pending = nullptr;
      WindowDc dc(window);
      // A dimension is dragged alone. The test relies on the dimension kinds being numbered
      // consecutively.
      if (pending->kind >= kDimLineKind && pending->kind <= kDimDiameterKind) {
        ClearActiveSet(dc.sink(), document);
        AddToActiveSet(dc.sink(), document, pending, false);
      }
      DeselectArchived(dc.sink(), document);
      DeselectStartEntity(dc.sink(), document);
      if (pending->kind == kNestElemKind && IsElementActive(pending)) {
        // A drag of placed parts takes along no move, marker or plate
        // outside the run of selected parts, and remembers what it drags.
        TrimSelectionForDrag(dc.sink(), document);
        SaveSelectionForDrag(document);
      }
      // The trimming above may have deselected the pressed element, and then no drag starts.
      // Otherwise it is grabbed at the original press point, and its image then jumps to the
      // present pixel, so the movement made during the delay is not lost.
      if (IsElementActive(pending) &&
          NestStartDrag(dc.sink(), document, pending, t.pressPoint, t.pressX, t.pressY)) {
        t.rememberedCommand = 0;
        t.nestDrag = true;
        SetCurrentNestCommand(kCommandDrag);
        NestMoveDragImage(dc.sink(), x, y);
      }
    }
  }
  if (CurrentNestCommand() == kCommandDrag) {
    WindowDc dc(window);
    NestMoveDragImage(dc.sink(), x, y);
  } else {
    DrawElasticShape(window, x, y);
  }
  (void)keys;
  SetModeCursor(CurrentNestCommand());
}

void HandleNestKeyDown(HWND window, unsigned key, int /*repeat*/, unsigned /*data*/) {
  NestToolState& t = Tool();
  ShowError(0);
  // During a drag, Return and End go to the slide handler, whose last argument is true for End.
  // Without a handler they are treated like other keys below.
  if (CurrentNestCommand() == kCommandDrag && (key == VK_RETURN || key == VK_END) && NestWork().slideKey) {
    NestWork().slideKey(window, CurrentDocument(), key == VK_END);
    return;
  }
  // While the cutting order is being changed, Tab and Return become commands and other keys are
  // ignored, so no coordinate can be typed.
  if (CurrentNestCommand() == kCommandChangeCuttingOrder) {
    if (key == VK_TAB) PostMessage(window, WM_COMMAND, kCommandReorderStep, 0);
    if (key == VK_RETURN) PostMessage(window, WM_COMMAND, kCommandFinishReorder, 0);
    return;
  }
  char stored = 0;
  if (key == VK_SPACE && t.pending != nullptr) {
    // Space acts as a mouse move at the press point, so a held element can be picked up without
    // moving the mouse. The delay in HandleNestMouseMove still applies.
    SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<unsigned>(t.pressX), static_cast<unsigned>(t.pressY)));
  } else if (key == VK_END) {
    t.keyboardCharacter = 0;
  } else if ((key == VK_MULTIPLY || key == VK_DIVIDE) && CurrentNestCommand() == kCommandPrintArea) {
    ToggleOrientation(window);
  } else if (key == VK_SUBTRACT) {
    stored = '-';
  } else if (key == VK_DECIMAL) {
    stored = '.';
  } else if (key >= '0' && key <= '9') {
    stored = static_cast<char>(key);
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    // Keypad digits are mapped to characters by their distance from VK_NUMPAD0, so keypad 7 gives
    // '7' just as the main key does.
    stored = static_cast<char>('0' + (key - VK_NUMPAD0));
  } else {
    t.keyboardCharacter = 0;
  }
  if (stored != 0) {
    // The character is stored before HandleTypedCoordinate runs, so code called from there can
    // already read it.
    t.keyboardCharacter = stored;
    HandleTypedCoordinate(stored);
  }
  SetNestWindowTitle(window, CurrentDocument());
  SetModeCursor(CurrentNestCommand());
}

}  // namespace korv
