/*
 * Turns commands, clicks and key presses into edits of the placed parts: placing a group, head
 * spacing, fill, slide to contact and the cutting state. A command sets the current tool and step
 * and shows a prompt, then the press and release functions read that step and carry the tool on.
 * What must survive between those calls sits in one EditToolState, while a part being added is
 * kept in the shell's tool state. Slides and property edits end in AfterPartsEdited, which
 * reorders inner parts before it checks clearances; changes of cutting state end in
 * CuttingStateDone, which renumbers, reorders and redraws.
 */
#include "nest/shell/edit_tools.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "common/draw/dc_sink.h"
#include "common/draw/draw_state.h"
#include "common/ui/ui_resources.h"
#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "nest/edit/add_component.h"
#include "nest/edit/clearance_check.h"
#include "nest/edit/cutting_state.h"
#include "nest/edit/fill_pattern.h"
#include "nest/edit/inner_parts_first.h"
#include "nest/edit/nest_list_ops.h"
#include "nest/edit/offset_part.h"
#include "nest/edit/placing_tools.h"
#include "nest/edit/slide.h"
#include "nest/model/nest_model.h"
#include "nest/path/nest_order.h"
#include "nest/shell/nest_drag.h"
#include "nest/shell/nest_shell.h"
#include "common/shell/window_dc.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

constexpr const char kDragPrompt[] = "Drag element to required position (SPACE to add boundary)";
constexpr int kIncremental = 1;

// The clearance check's progress window over the main window, and the
// repaint of the window that asked for the check.
class WindowClearanceUi : public ClearanceUi {
 public:
  explicit WindowClearanceUi(HWND window) : window_(window) {}
  void OpenProgress(const char* text, const char* title) override {
    OpenProgressWindow(&progress_, NestProgram().mainWindow, text, title);
    open_ = true;
  }
  void ShowProgress(int percent) override { UpdateProgress(&progress_, percent); }
  // Empties the calling thread's message queue before reading the flag. The check keeps that
  // thread busy, so without this a click on the progress window would not be delivered until the
  // check was over.
  bool ProgressCancelled() override {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return progress_.cancelled != 0;
  }
  void HoldProgress(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  void CloseProgress() override {
    // The flag lets this be called when no window was opened, or twice in a row, without closing
    // the same window again.
    if (open_) CloseProgressWindow(&progress_);
    open_ = false;
  }
  void ShowInterrupted() override {
    MessageBox(NestProgram().mainWindow, kClearanceInterruptedText, kClearanceProgressTitle, MB_OK);
  }
  void Repaint() override {
    // The null test matters: in Windows, InvalidateRect on a null window repaints all windows.
    // EditPropertiesPress passes no owner because it repaints its own window.
    if (window_ != nullptr) InvalidateRect(window_, nullptr, true);
  }

 private:
  HWND window_;
  ProgressWindow progress_;
  bool open_ = false;
};

// What the placing tools remember between clicks.
struct EditToolState {
  Element* firstPick = nullptr;  // head spacing
  Element* newMark = nullptr;    // made on the press, dragged from the release
  bool pitchDrag = false;         // fill: a pitch is being dragged
  Point pressPoint{};
  // Fill steps along x and y. They stay unit vectors until a pitch is picked, and a direction the
  // fill does not use keeps its unit vector.
  Point h{1, 0};
  Point v{0, 1};
  Point areaAnchor{};
  bool orthoSaved = false;
  int savedOrtho = 0;
  bool copyDrag = false;  // a drag of fresh copies runs
  Element* slideLeader = nullptr;  // slide to contact
  bool slideNozzle = false;
  // Client pixels, the same units as the click's pixelX and pixelY that SlideRelease subtracts it
  // from.
  POINT slideFrom{};
};
EditToolState& Tool() { return ProgramMember<EditToolState>(); }

void Refresh(HWND window) { SendMessage(window, WM_COMMAND, kCommandRefresh, 0); }

void Renumber(DesignDatabase& document) {
  // The renumbering is an optional service, so with none installed this does nothing.
  if (NestWork().renumberNest) NestWork().renumberNest(document);
}

Element* EntityAt(DesignDatabase& document, Point p) {
  return HitTestComponentMembers(document, document.container, p, NestPickTolerance(), 0);
}

// The part just made follows the mouse from where the cursor is.
void DragFromCursor(HWND window, DesignDatabase& document, Element* placed, bool adding) {
  // The cursor is asked for its place because a menu command such as AddGroupAndDrag brings no
  // click point. The part is put exactly there, so the drag starts with no offset between part and
  // mouse.
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  const Point at = ScreenToWorld(PixelPoint{cursor.x, cursor.y});
  if (placed->kind == kNestElemKind) placed->nestElem.position = at;
  if (placed->kind == kHeadSpacingKind) placed->headSpacing.position = at;
  NestShell& shell = NestProgram();
  // DropRelease finishes a placing only when this is set. A head spacing mark passes adding as
  // false, so its drop is treated as an ordinary move.
  shell.tool.placed = adding ? placed : nullptr;
  shell.tool.rememberedCommand = 0;
  SetCurrentNestCommand(kCommandDrag);
  WindowDc dc(window);
  dc.sink()->DrawElement(document, *placed, kPenByState);
  NestStartDrag(dc.sink(), document, placed, at, cursor.x, cursor.y);
  ShowStatusText(kDragPrompt);
}

}  // namespace

// The drop of a drag: a part just added gets its move and, without a
// lead-in, is archived; a drag that carried enslaved parts puts the fixed
// run back together.
void DropRelease(NestClick& click) {
  // True marks a completed drop; DragAbandoned passes false to the same call. The flag is cleared
  // afterwards so that the next ordinary drag does not restore a selection.
  if (Tool().copyDrag) EndDragRestore(click.dc.sink(), click.document, CurrentNestHeader(click.document), true);
  Tool().copyDrag = false;
  Element* placed = NestProgram().tool.placed;
  if (placed != nullptr) {
    FinishPlacing(click.dc.sink(), click.document, placed);
  } else if (SelectionHasEnslaved(click.document)) {
    MoveArchivedToFront(click.document);
  }
}

namespace {

// Free and Unarchive put parts at the end of the list, wherever they lie.
void CuttingStateDone(HWND window, DesignDatabase& document) {
  // The list is renumbered first, then parts lying in another's opening are moved ahead of it, and
  // only then does the redraw show the result.
  Renumber(document);
  KeepInnerPartsFirst(document);
  Refresh(window);
}

void Warn(HWND window, const char* text) { MessageBox(window, text, kNestTitle, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

void HeadSpacingPress(NestClick& c) {
  EditToolState& tool = Tool();
  Point p = c.point;
  Element* picked = EntityAt(c.document, p);
  if (NestCommandStep() == 0) {
    // The first pick must be a placed part; anything else leaves the tool at step 0, waiting.
    if (picked == nullptr || picked->kind != kNestElemKind) return;
    tool.firstPick = picked;
    SetNestCommandStep(1);
    return;
  }
  double pitch = 0;
  // On a failure the step stays 1 and firstPick is kept, so only the second pick has to be
  // repeated.
  if (HeadSpacingPitch(tool.firstPick, picked, pitch) != 0) {
    ShowError(static_cast<unsigned short>(kHeadSpacingPickError));
    return;
  }
  tool.firstPick = nullptr;
  SetNestCommandStep(0);
  tool.newMark = CreateHeadSpacingMark(c.document, c.point, pitch);
}

// The mark follows the mouse from the release of the second pick until
// the next click drops it.
void HeadSpacingRelease(NestClick& c) {
  Element* mark = Tool().newMark;
  // Taken and cleared at once, so a mark is dragged only once. The release of the first pick finds
  // null here and does nothing.
  Tool().newMark = nullptr;
  if (mark != nullptr) DragFromCursor(c.window, c.document, mark, false);
}

void EditPropertiesPress(NestClick& c) {
  Point p = c.point;
  Element* picked = EntityAt(c.document, p);
  if (picked == nullptr) return;
  if (EditPropertiesCommand(c.window, c.dc.sink(), c.document, picked) != 0) {
    AfterPartsEdited(nullptr, c.document, kIncremental);
    InvalidateRect(c.window, nullptr, true);
  }
}

namespace {

// The fill sets the ortho mode for its pitch picks; however it ends, the
// user's own mode comes back.
void RestoreFillOrtho() {
  EditToolState& tool = Tool();
  // DragAbandoned calls this for drags that are no fill as well; without a saved mode the ortho
  // setting is left alone.
  if (tool.orthoSaved) SetOrthoMode(tool.savedOrtho);
  tool.orthoSaved = false;
  tool.pitchDrag = false;
}

void EndFill(HWND window) {
  RestoreFillOrtho();
  SetNestCommandStep(0);
  SetCurrentNestCommand(0);
  ShowPrompt(0);
  InvalidateRect(window, nullptr, true);
}

void PerformFill(HWND window, DesignDatabase& document, const Point* area) {
  EditToolState& tool = Tool();
  {
    WindowDc dc(window);
    // The inner block gives the device context back before EndFill resets the tool and asks for
    // the repaint.
    FillOrPattern(dc.sink(), document, tool.h, tool.v, area, window);
  }
  EndFill(window);
}

}  // namespace

void FillCommand(HWND window, DesignDatabase& document, int) {
  if (GetActiveCount(document) == 0 || RunFillDialog(window) == 0) return;
  EditToolState& tool = Tool();
  // Clears everything left by earlier tools, so a pitch or anchor from the last fill cannot leak
  // into this one.
  tool = EditToolState{};
  SetCurrentNestCommand(kCommandFill);
  if (FillSettings().horizontal) {
    SetNestCommandStep(0);
    ShowPrompt(kFillHorizontalPrompt);
  } else {
    tool.h = {1, 0};
    // Steps of the fill: 0 picks the horizontal pitch, 1 the vertical pitch, 2 the area's corner.
    // Without a horizontal pitch the tool starts at 1.
    SetNestCommandStep(1);
    ShowPrompt(kFillVerticalPrompt);
  }
}

void FillPress(NestClick& c) {
  EditToolState& tool = Tool();
  const int step = NestCommandStep();
  if (step == 2) {
    EraseRubberBand(c.window);
    const Point area = FillAreaVector(tool.areaAnchor, c.point, tool.h, tool.v);
    PerformFill(c.window, c.document, &area);
    return;
  }
  Point p = c.point;
  Element* picked = EntityAt(c.document, p);
  // A pitch drag has to start on a selected part; a press elsewhere is ignored and the step stays.
  if (picked == nullptr || !IsElementActive(picked)) return;
  if (step == 0) {
    tool.savedOrtho = OrthoMode();
    tool.orthoSaved = true;
  }
  SetOrthoMode(step == 0 ? 1 : 2);
  tool.pressPoint = c.point;
  tool.pitchDrag = true;
  BeginRubberBand(c.window, c.pixelX, c.pixelY, kFeedbackLine, 0);
}

namespace {

void StartArea(NestClick& c) {
  EditToolState& tool = Tool();
  // The anchor is computed from the selection and the two steps, so both must be settled before
  // this call. It is a world point, while the rubber band wants pixels.
  tool.areaAnchor = FillAreaAnchor(c.document, tool.h, tool.v);
  SetNestCommandStep(2);
  const PixelPoint at = WorldToScreen(tool.areaAnchor);
  BeginRubberBand(c.window, at.x, at.y, kFeedbackRectangle, 0);
  ShowPrompt(kFillAreaPrompt);
}

}  // namespace

void FillRelease(NestClick& c) {
  EditToolState& tool = Tool();
  // A press that hit no selected part started no pitch drag, so its release must not be read as a
  // pitch.
  if (!tool.pitchDrag) return;
  tool.pitchDrag = false;
  EraseRubberBand(c.window);
  const int step = NestCommandStep();
  Point end = c.point;
  OrthoConstrainPoint(end, tool.pressPoint);
  const Point pitch{end.x - tool.pressPoint.x, end.y - tool.pressPoint.y};
  const bool horizontal = step == 0;
  // A pitch that is too short is refused without changing the step, so the user can drag the same
  // pitch again.
  if (!FillPitchLongEnough(c.document, pitch, horizontal)) {
    ShowError(static_cast<unsigned short>(kFillPitchError));
    return;
  }
  if (horizontal) {
    // Only the x part is kept. A press at (10, 5) with a constrained end at (34, 5) gives h = {24,
    // 0}; the vertical pitch keeps only y in the same way.
    tool.h = {pitch.x, 0};
  } else {
    tool.v = {0, pitch.y};
  }
  DrawSelectionShifted(c.dc.sink(), c.document, horizontal ? tool.h : tool.v, kPenByState);
  const FillParameters& p = FillSettings();
  if (horizontal && p.vertical) {
    SetNestCommandStep(1);
    ShowPrompt(kFillVerticalPrompt);
    return;
  }
  // With horizontal still true here no vertical pitch is wanted, so v is the unit vector and the
  // fill goes on to its area or runs at once.
  if (horizontal) tool.v = {0, 1};
  if (p.type == kFillArea) {
    StartArea(c);
  } else {
    PerformFill(c.window, c.document, nullptr);
  }
}

// Enter or End in a drag of a placed part: the drop where it is, then the
// rubber line that shows the slide's direction.
void SlideKey(HWND window, DesignDatabase&, bool useNozzle) {
  // Read before the button message below, because the drop ends the drag that this element belongs
  // to.
  Element* leader = NestDraggedElement();
  if (leader == nullptr || leader->kind != kNestElemKind) return;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  // SendMessage returns only after the drop has been handled. Posting it instead would let the
  // release arrive once the slide tool is current and be taken for the slide's direction.
  SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<unsigned>(cursor.x), static_cast<unsigned>(cursor.y)));
  EditToolState& tool = Tool();
  tool.slideLeader = leader;
  tool.slideNozzle = useNozzle;
  tool.slideFrom = cursor;
  SetCurrentNestCommand(kCommandPickPitch);
  BeginRubberBand(window, cursor.x, cursor.y, kFeedbackLine, 0);
}

void SlideRelease(NestClick& c) {
  EditToolState& tool = Tool();
  EraseRubberBand(c.window);
  SetCurrentNestCommand(0);
  Element* leader = tool.slideLeader;
  tool.slideLeader = nullptr;
  const double dx = c.pixelX - tool.slideFrom.x;
  const double dy = tool.slideFrom.y - c.pixelY;  // screen y runs down
  // A gesture no longer than GravityField pixels cancels the slide. From (100, 200) to (130, 160),
  // dx is 30 and dy is 40, a length of 50. The tool was already ended above, so a cancelled slide
  // leaves nothing behind.
  if (leader == nullptr || std::hypot(dx, dy) <= ProgramConfiguration().user.GravityField) return;
  c.document.modified = 1;
  SlideToContactCommand(c.dc.sink(), c.document, leader, dx, dy, tool.slideNozzle, OrthoMode() != 0,
                        NestProgram().showBounces, RefOf(Pens().TooClosePen));
  AfterPartsEdited(c.window, c.document, kIncremental);
  InvalidateRect(c.window, nullptr, true);
}

void CopyDragStarts(DesignDatabase& document) {
  SaveSelectionForDrag(document);
  Tool().copyDrag = true;
}

// An abandoned drag of fresh copies: the copies go, the selection before
// the drag comes back.
void DragAbandoned(HWND window, DesignDatabase& document) {
  // Done before the copy test, so abandoning a pitch pick also gives the saved ortho mode back.
  RestoreFillOrtho();
  if (!Tool().copyDrag) return;
  Tool().copyDrag = false;
  {
    WindowDc dc(window);
    EndDragRestore(dc.sink(), document, CurrentNestHeader(document), false);
  }
  // The copies have left the list, so the remaining parts need their numbers again.
  Renumber(document);
  InvalidateRect(window, nullptr, true);
}

long AfterPartsEdited(HWND owner, DesignDatabase& document, int mode) {
  // The reordering comes first so that the clearance check sees the final order. A null owner
  // skips only the repaint, not the reordering.
  if (KeepInnerPartsFirst(document) && owner != nullptr) InvalidateRect(owner, nullptr, true);
  WindowClearanceUi ui(owner);
  return RunAutoClearanceCheck(&ui, document, mode != 0);
}

void ClearanceCheckCommand(HWND window, DesignDatabase& document, int) {
  WindowClearanceUi ui(window);
  CheckNestClearance(&ui, document, true, false);
}

void AddGroupAndDrag(HWND window, DesignDatabase& document, int) {
  // The old selection is dropped before the group is added; a null result means there is nothing
  // to drag.
  ClearActiveSet(nullptr, document);
  if (Element* placed = AddGroupCommand(window, document)) DragFromCursor(window, document, placed, true);
}

void HeadSpacingCommand(HWND window, DesignDatabase& document, int) {
  WindowDc dc(window);
  ClearActiveSet(dc.sink(), document);
  Tool().firstPick = nullptr;
  SetCurrentNestCommand(kCommandHeadSpacing);
  SetNestCommandStep(0);
  ShowPrompt(kHeadSpacingFirstPrompt);
}

void EnslaveCommand(HWND window, DesignDatabase& document, int) {
  int done = 0;
  {
    WindowDc dc(window);
    done = EnslaveSelection(dc.sink(), document);
  }
  // With nothing enslaved the list is unchanged, so the renumbering and redraw are skipped.
  if (done != 0) CuttingStateDone(window, document);
}

void FreeCommand(HWND window, DesignDatabase& document, int) {
  {
    WindowDc dc(window);
    FreeSelection(dc.sink(), document);
  }
  CuttingStateDone(window, document);
}

void ArchiveCommand(HWND window, DesignDatabase& document, int) {
  int done = 0;
  {
    WindowDc dc(window);
    done = SetArchived(dc.sink(), document, true, true);
  }
  if (done != 0) CuttingStateDone(window, document);
}

void UnarchiveCommand(HWND window, DesignDatabase& document, int) {
  {
    WindowDc dc(window);
    if (DeselectWithoutLeadIn(dc.sink(), document) != 0) Warn(window, kNoLeadInUnarchiveText);
    // Deselecting the parts without a lead-in may have emptied the selection, so the count is
    // taken again after the warning.
    if (GetActiveCount(document) == 0) return;
    SetArchived(dc.sink(), document, false, true);
  }
  CuttingStateDone(window, document);
}

void ResetLeadInCommand(HWND window, DesignDatabase& document, int) {
  {
    WindowDc dc(window);
    if (DeselectWithoutLeadIn(dc.sink(), document) != 0) Warn(window, kNoLeadInResetText);
    if (GetActiveCount(document) == 0) return;
    ResetLeadIns(dc.sink(), document);
  }
  // Resetting lead-ins goes straight to the redraw, without the renumbering that follows a change
  // of cutting state.
  Refresh(window);
}

}  // namespace korv
