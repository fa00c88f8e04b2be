/*
 * Turns mouse presses, releases and commands into edits of the cutting path: moves, markers,
 * cutting order, group paths and lead-ins. Each handler finds the element or the selection, passes
 * it to the path and edit code, and then repairs what the change affects. Where cutting entities
 * change, missing moves are inserted first and the nest is renumbered after. The tools that take
 * several clicks keep their state between calls in the shared move edit, the path editor and the
 * current command with its step.
 */
#include "nest/shell/path_tools.h"

#include "common/annot/texts.h"
#include "common/draw/dc_sink.h"
#include "common/draw/draw_state.h"
#include "common/resource_ids/message_ids.h"
#include "common/ui/ui_resources.h"
#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/model/cutting_sequence.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/view/view_mapping.h"
#include "nest/edit/inner_parts_first.h"
#include "nest/edit/lead_edit.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "nest/path/move_commands.h"
#include "nest/path/group_definition.h"
#include "nest/path/group_path_editor.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/path/reorder.h"
#include "nest/shell/nest_drag.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "common/shell/window_dc.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

// The pen of the moves a path edit is about to change: the selected look.
PenRef HighlightPen() { return RefOf(Pens().ActivePen); }

// Passed as the last argument of the clearance check after an edit here, where the nest options
// command passes 0.
constexpr int kIncrementalCheck = 1;

// Worked out anew at each call, because the world length of a fixed number of pixels depends on
// the view at that moment.
double MarkerSize() { return PixelsToWorldLength(kDatumMarkerPixels); }

void CheckClearance(HWND window, DesignDatabase& document) {
  if (NestWork().afterPartsEdited) NestWork().afterPartsEdited(window, document, kIncrementalCheck);
}

POINT Pixel(const Point& p) {
  const PixelPoint at = WorldToScreen(p);
  return POINT{at.x, at.y};
}

}  // namespace

// A click on nothing is ignored silently, while a click on something that is not a move shows an
// error. The document is marked modified only after a real toggle.
void ToggleFeedPress(NestClick& c) {
  if (c.document.container == nullptr) return;
  Element* found = FindComponentMoveAtPoint(c.document.container, c.point, NestPickTolerance());
  if (found == nullptr) return;
  if (found->kind != kIcmKind) {
    ShowError(kErrorNotAMove);
    return;
  }
  ToggleMoveFeed(c.dc.sink(), c.document, found, HighlightPen());
  c.document.modified = 1;
  CheckClearance(c.window, c.document);
}

namespace {

// The rubber band of the move being edited: from the fixed point or points
// of the mode to the mouse.
void BeginEditBand(HWND window, const Element* move, int mode) {
  // The neighbours matter only for the joint modes, where dragging a joint bends two moves at
  // once. Either can be missing at the ends of the path.
  const Element* previous = ProfilePrevElement(move);
  const Element* next = ProfileNextElement(move);
  POINT anchor = Pixel(move->icm.start);
  POINT second = Pixel(move->icm.end);
  int kind = kFeedbackPolyline;
  switch (mode) {
    case kEditJointBefore:
      // The joint before this move is dragged, so the fixed points are the previous move's start
      // and this move's end. With moves (0,0) to (10,0) and (10,0) to (10,5), the band runs from
      // (0,0) through the mouse to (10,5).
      if (previous != nullptr && previous->kind == kIcmKind) anchor = Pixel(previous->icm.start);
      break;
    case kEditJointAfter:
      if (next != nullptr && next->kind == kIcmKind) second = Pixel(next->icm.end);
      break;
    case kEditEnd:
      kind = kFeedbackLine;
      break;
    case kEditStart:
      // The start is being dragged, so the band is fixed at the move's end.
      anchor = second;
      kind = kFeedbackLine;
      break;
    default:
      break;
  }
  BeginRubberBand(window, anchor.x, anchor.y, kind, 0);
  // BeginRubberBand takes only the first fixed point, so the second is stored in the feedback
  // state afterwards.
  Feedback().secondPixel = second;
}

}  // namespace

void EditMovePress(NestClick& c) {
  Element* move = BeginMoveEdit(c.document, c.point, NestPickTolerance());
  if (move == nullptr) return;
  // The moves the edit will change stand out until it ends.
  for (Element* affected : MovesAffectedByEdit()) c.dc.sink()->DrawElement(c.document, *affected, HighlightPen());
  BeginEditBand(c.window, move, MoveEdit().mode);
}

void EditMoveRelease(NestClick& c) {
  // A release can come without a press that found a move; then there is no edit to finish.
  if (MoveEdit().move == nullptr) return;
  EraseRubberBand(c.window);
  RestoreRubberBand(0, 1);
  FinishMoveEdit(c.dc.sink(), c.document, c.point, NestPickTolerance());
  // Repaints the whole window, so the moves drawn highlighted by the press get their normal look
  // back.
  InvalidateRect(c.window, nullptr, true);
}

namespace {

// A new marker under the cursor, dragged with the mouse until let go.
void AddMarker(HWND window, DesignDatabase& document, bool stop) {
  if (OpenNestHeader() == nullptr || document.container == nullptr) return;
  NestShell& shell = NestProgram();
  SetNestCommandStep(0);
  WindowDc dc(window);
  ClearActiveSet(dc.sink(), document);
  POINT cursor;
  // A command brings no mouse position, so the cursor is read from the system in screen
  // coordinates and converted first to the window and then to the world.
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  const Point at = ScreenToWorld(PixelPoint{cursor.x, cursor.y});
  Element* marker = stop ? CreateStopMarker(document, at, MarkerSize()) : CreateStartMarker(document, at, MarkerSize());
  if (marker == nullptr) return;
  AddToActiveSet(dc.sink(), document, marker, false);
  shell.tool.placed = marker;
  shell.tool.rememberedCommand = 0;
  dc.sink()->DrawElement(document, *marker, kPenByState);
  // Only a drag that really started makes kCommandDrag current; otherwise the marker stays
  // selected where it was created.
  if (NestStartDrag(dc.sink(), document, marker, at, cursor.x, cursor.y)) {
    SetCurrentNestCommand(kCommandDrag);
    ShowPrompt(kPromptDragElement);
  }
}

void EndReorderAutomatically(HWND window) {
  // Posted and not sent, so the finish runs after the current handler has returned and released
  // its device context.
  if (IsReorderComplete()) PostMessage(window, WM_COMMAND, kCommandFinishReorder, 0);
}

}  // namespace

void ReorderPress(NestClick& c) {
  if (c.document.container == nullptr) return;
  Point p = c.point;
  Element* e = HitTestComponentMembers(c.document, c.document.container, p, NestPickTolerance(), 0);
  if (PickForReorder(c.dc.sink(), c.document, e, c.doubleClick ? 1 : 0) != 0) EndReorderAutomatically(c.window);
}

namespace {

// The one selected placed group, or none.
Element* SelectedPlacedGroup(DesignDatabase& document) {
  // With two or more elements selected it would be unclear which group is meant, so the count must
  // be exactly 1.
  if (GetActiveCount(document) != 1) return nullptr;
  Element* placed = GetFirstActive(document, kNestElemKind);
  return IsGroupInstance(placed) ? placed : nullptr;
}

void ShowPathStep(int step) {
  SetNestCommandStep(step);
  // Prompts lie five numbers apart after the command's own: step 0 uses the command number plus 5,
  // step 1 plus 10.
  ShowPrompt(static_cast<unsigned>(kCommandGroupPathEdit + (step + 1) * 5));
}

}  // namespace

void BeginPathEdit(HWND window, DesignDatabase& document, int) {
  Element* placed = SelectedPlacedGroup(document);
  if (placed == nullptr) return;
  // Sent, not posted, so the running tool has ended before the path edit starts. The group was
  // fetched beforehand, so it does not depend on what Select does to the selection.
  if (CurrentNestCommand() != 0) SendMessage(window, WM_COMMAND, kCommandSelect, 0);
  WindowDc dc(window);
  const int step = BeginEditGroupPath(dc.sink(), document, placed);
  SetCurrentNestCommand(kCommandGroupPathEdit);
  SelectSnapMode(kSnapSearch);
  ShowPathStep(step);
}

void PathEditPress(NestClick& c) {
  SetNestCommandStep(EditGroupPathPick(c.dc.sink(), c.document, c.point, NestPickTolerance()));
}

namespace {

Element* PlacedAt(NestClick& c) {
  if (c.document.container == nullptr) return nullptr;
  Point p = c.point;
  return HitTestComponentMembers(c.document, c.document.container, p, NestPickTolerance(), 0);
}

}  // namespace

void LeadInPress(NestClick& c) {
  Element* instance = PlacedAt(c);
  if (const int error = LeadInPickError(instance)) {
    ShowError(static_cast<unsigned short>(error));
    return;
  }
  // The first pick selects the part; the next one on it sets the lead.
  if (!IsElementActive(instance)) {
    ClearActiveSet(c.dc.sink(), c.document);
    AddToActiveSet(c.dc.sink(), c.document, instance, false);
    return;
  }
  if (!InstanceHasLeadIn(instance)) instance->nestElem.archived = 0;
  // A result of 0 means that no lead was set, so the moves, the numbering and the modified mark
  // are left alone.
  if (SetInstanceLeadIn(c.dc.sink(), c.document, instance, c.keys, c.point, NestPickTolerance(), true) == 0) return;
  // The moves next to the part are fitted to the new lead before missing ones are inserted;
  // numbering and the clearance check then see the completed path.
  Sequence().UpdateAdjacentMoves(c.dc.sink(), c.document, instance);
  c.document.modified = 1;
  InsertMissingMoves(c.dc.sink(), c.document);
  RenumberNest(c.document);
  CheckClearance(c.window, c.document);
}

void DirectionPress(NestClick& c) {
  Element* instance = PlacedAt(c);
  if (const int error = DirectionPickError(instance)) {
    ShowError(static_cast<unsigned short>(error));
    return;
  }
  ToggleCuttingDirection(c.dc.sink(), c.document, instance, NestPickTolerance());
}

Element* NewStopMarker(DesignDatabase& document, Point at) { return CreateStopMarker(document, at, MarkerSize()); }

void ClearPathCommand(HWND, DesignDatabase& document, int) {
  ClearMoves(document);
  // Clearing the moves changes what is in the nest, so the numbers are assigned again.
  RenumberNest(document);
}

void EndMoveEdit(HWND window, DesignDatabase&, int) {
  // The highlighted moves are drawn normally again.
  const bool editing = MoveEdit().move != nullptr;
  // Whether an edit was running is noted above, before this call ends it; without an edit no
  // repaint is needed.
  CancelMoveEdit();
  if (editing) InvalidateRect(window, nullptr, true);
}

void AddStopCommand(HWND window, DesignDatabase& document, int) { AddMarker(window, document, true); }
void AddStartCommand(HWND window, DesignDatabase& document, int) { AddMarker(window, document, false); }

void ReorderStepCommand(HWND window, DesignDatabase& document, int) {
  WindowDc dc(window);
  // Stepping to the next entity can complete the order just as a click can, so it takes the same
  // automatic finish.
  if (PickNextInOrder(dc.sink(), document) != 0) EndReorderAutomatically(window);
}

void FinishReorderCommand(HWND window, DesignDatabase& document, int) {
  WindowDc dc(window);
  FinishReorder(dc.sink(), document, OpenNestHeader());
  InsertMissingMoves(nullptr, document);
  RenumberNest(document);
  // KeepInnerPartsFirst runs last, on the finished and renumbered order, and its result chooses
  // the message: true means that it had to move parts ahead.
  ShowStatusText(KeepInnerPartsFirst(document) ? kInnerPartsKeptFirst : kNestReordered);
}

void RemoveLastPickCommand(HWND window, DesignDatabase& document, int) {
  WindowDc dc(window);
  // The same key serves two tools, so the current command decides what is undone; under any other
  // command nothing happens.
  if (CurrentNestCommand() == kCommandChangeCuttingOrder) UndoLastPick(dc.sink(), document);
  if (CurrentNestCommand() == kCommandGroupPathEdit) {
    RemoveLastPathSegment(dc.sink(), document);
    // The step is read back from the editor after the removal, so the prompt matches the state
    // that the path is now in.
    ShowPathStep(PathEditor().step);
  }
}

void DeleteGroupPathCommand(HWND window, DesignDatabase& document, int) {
  Element* placed = SelectedPlacedGroup(document);
  if (placed == nullptr) return;
  WindowDc dc(window);
  DeleteGroupPath(dc.sink(), document, placed);
}

}  // namespace korv
