/*
 * Runs the commands of the nesting window. HandleNestingCommand looks a number up in kRows, calls
 * the row's action with a Row of context and then brings title, toolbar and button up to date.
 * View commands are caught ahead of the table, and numbers without a row go to the shared rows.
 * Much of the work sits behind the optional handlers of NestWork(), which Served calls by number.
 * The actions share the current command, its step and the tool state of NestProgram();
 * CancelNestingCommand brings these back to idle, and most tools send Select first to get there.
 */
#include "nest/shell/command_dispatch.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/component/component_options_dialog.h"
#include "common/device/area_printing.h"
#include "common/edit/value_window.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/resource_ids/message_ids.h"
#include "common/resource_ids/prompt_ids.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/model/active_set.h"
#include "common/paths/file_dialogs.h"
#include "common/settings/settings.h"
#include "common/shell/save_question.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_commands.h"
#include "common/view/view_mapping.h"
#include "nest/edit/add_component.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/main_window.h"
#include "nest/shell/nest_resources.h"
#include "nest/shell/nest_drag.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "common/shell/shared_command_rows.h"
#include "common/shell/window_dc.h"
#include "common/resource_ids/command_ids.h"
#include "platform/process/process.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Modes handed to afterPartsEdited: deleting asks for the incremental check, post-processing for
// the full one.
constexpr int kIncrementalCheck = 1;
constexpr int kFullCheck = 0;
constexpr const char kAddComponentPrompt[] = "Drag element to required position (SPACE to add boundary)";

// Commands whose work another part installs in NestWork().commands.
constexpr int kServed[] = {
    kCommandTransformPlate, kCommandPlateUsage, kCommandSkeleton, kCommandAddGroup, kCommandCreateGroup,
    kCommandDissolveGroup, kCommandGroupPathEdit, kCommandDeleteGroupPath, kCommandProfileRemoveLast,
    kCommandAddStart, kCommandHeadSpacing, kCommandFill, kCommandPattern, kCommandClearPath,
    kCommandChangeCuttingOrder, kCommandFinishReorder, kCommandReorderStep, kCommandResetLeadIn,
    kCommandEnslave, kCommandFree, kCommandAddStop, kCommandAnalysis, kCommandArchive, kCommandUnarchive,
    kCommandClearanceCheck, kCommandDisplayOptions, kCommandNestOptions,
};

// These three wait for points from the user and become the current command; the other view
// commands act at once.
bool IsZoomCommand(int command) {
  return command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate;
}
bool IsPickOrKeyboardMode(int mode) {
  return mode == kSnapPickElement || mode == kSnapAngleReference || mode == kSnapKeyboard;
}

// A posted command runs only after the present one has returned, a sent one before the next
// statement. The tools below depend on this difference for their order.
void Post(HWND window, int command) { PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }
void Send(HWND window, int command) { SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }

// Command 0 with prompt 0 is the idle state.
void MakeCurrent(int command, int prompt) {
  SetCurrentNestCommand(command);
  SetModeCursor(command);
  ShowPrompt(static_cast<unsigned>(prompt));
}

// A usable snap mode for a pick: out of the pick, reference and keyboard
// modes, back to the previous one (Search when that is one of them too).
void RestoreUsableSnap(HWND window, bool alwaysSearch) {
  if (!IsPickOrKeyboardMode(Snaps().snapMode)) return;
  int previous = Snaps().previousSnapMode;
  // The remembered mode can itself be one of the three being left, and going back to it would
  // change nothing.
  if (alwaysSearch || IsPickOrKeyboardMode(previous)) previous = kSnapSearch;
  // Sent, so the snap mode has changed before the caller sets its own cursor and prompt.
  Send(window, previous);
}

// The other part's work for the command, when it is installed.
void Served(HWND window, DesignDatabase& document, int command) {
  // A command without an entry, or with an empty one, does nothing and reports nothing.
  // CancelNestingCommand also looks up negative numbers here, so a tool's clean-up is an entry of
  // its own.
  const auto& commands = NestWork().commands;
  if (auto it = commands.find(command); it != commands.end() && it->second) it->second(window, document, command);
}

// First screening: archived elements leave the selection; second: the
// start marker too. Returns whether anything is left.
bool Screen(HWND window, DesignDatabase& document, bool both) {
  WindowDc dc(window);
  // This changes the selection and does not merely test it: what is dropped here stays dropped
  // even if the command then goes no further.
  DeselectArchived(dc.sink(), document);
  if (both) DeselectStartEntity(dc.sink(), document);
  return GetActiveCount(document) > 0;
}

void Redraw(HWND window) { Send(window, kCommandRefresh); }

long ClearanceCheck(HWND owner, DesignDatabase& document, int mode) {
  // Without an installed check the count is 0, which PostProcessCommand takes as nothing too
  // close.
  return NestWork().afterPartsEdited ? NestWork().afterPartsEdited(owner, document, mode) : 0;
}

void Renumber(DesignDatabase& document) {
  if (NestWork().renumberNest) NestWork().renumberNest(document);
}

void RunViewCommand(HWND window, int command) {
  NestShell& shell = NestProgram();
  if (!CanInterruptCommand()) return;
  if (IsZoomCommand(command)) {
    // A zoom must not start in the middle of a press of the button.
    if (shell.tool.buttonDown) return;
    RestoreRubberBand(0, 0);
    // Keeps the tool that the zoom interrupts. When one zoom follows another the first entry
    // stays, or the remembered command would be a zoom instead of the tool.
    if (!IsZoomCommand(CurrentNestCommand())) shell.tool.rememberedCommand = CurrentNestCommand();
    SetCurrentNestCommand(command);
    SetModeCursor(command);
    ShowStatusText(command == kCommandTranslate ? "Indicate first point" : "Indicate first corner of zoom area");
    return;
  }
  DesignDatabase& document = CurrentDocument();
  // Commands with nothing to show leave before the rubber band is taken off, so every path past
  // that point reaches the call that puts it back.
  if (command == kCommandZoomActive && GetActiveCount(document) == 0) return;
  if (command == kCommandRealSize && OpenNestHeader() == nullptr) return;
  RestoreRubberBand(0, 0);
  if (command == kCommandRealSize) {
    const Element* header = OpenNestHeader();
    // Leaves a margin of 2.5 % on each side: a plate of 6000 by 2000 is shown from (-150, -50) to
    // (6150, 2050).
    Point low{-0.025 * header->nest.size[0], -0.025 * header->nest.size[1]};
    Point high{1.025 * header->nest.size[0], 1.025 * header->nest.size[1]};
    ZoomToWindow(low, high);
  } else if (command == kCommandZoomAll || command == kCommandZoomActive) {
    ZoomExtents(document, command == kCommandZoomActive);
  } else if (command != kCommandRefresh) {
    RECT r{};
    GetClientRect(window, &r);
    ApplyImmediateViewCommand(command, document, r.right - r.left, r.bottom - r.top - GetSystemMetrics(SM_CYCAPTION));
  }
  // Refresh arrives here with the view unchanged; the repaint is all it needs.
  RepaintDrawingArea(window);
  RestoreRubberBand(1, 0);
}

void SnapCommand(int mode) { SelectSnapMode(mode); }

void OrthoCommand(HWND window, int mode) {
  SetOrthoMode(mode);
  // A drag in progress follows the new constraint at once.
  if (CurrentNestCommand() == kCommandDrag && NestDraggedElement() != nullptr &&
      NestDraggedElement()->kind != kIcmKind) {
    POINT cursor;
    GetCursorPos(&cursor);
    // GetCursorPos answers in screen coordinates, while the drag image is moved in pixels of the
    // window.
    ScreenToClient(window, &cursor);
    WindowDc dc(window);
    NestMoveDragImage(dc.sink(), cursor.x, cursor.y);
  }
  SetModeCursor(CurrentNestCommand());
}

void OpenHelpFile(HWND window, const char* file) {
  const std::filesystem::path path = InstallFolder() / file;
  std::string error;
  // A missing file and a viewer that fails end in the same message; the text in error is not
  // shown.
  if (std::filesystem::exists(path) && OpenInViewer(path, &error)) return;
  MessageBox(window, FillText(kNestHelpMissingText, {file}).c_str(), kNestTitle, MB_ICONEXCLAMATION);
}

void NewCommand(HWND window) {
  // The running tool is ended before the save question, so it is gone even if the user then
  // decides to keep the old nest.
  CancelNestingCommand(window);
  if (Hooks().QuerySaveModified(window, CurrentDocument())) {
    NestProgramContext().nextCuttingOrder = 1;
    NewNest(window, CurrentDocument());
  }
  // Done whatever the answer was, from the header that is open now.
  EnableNestMenus(window, OpenNestHeader());
}

void OpenCommand(HWND window, int recentIndex) {
  CancelNestingCommand(window);
  if (Hooks().QuerySaveModified(window, CurrentDocument())) {
    // OpenNest gets the choice through this field: 0 for the plain Open command, 1 upward for the
    // list of recent files. It goes back to 0 afterwards, so that a later open is not taken for
    // one from the list.
    NestProgram().recentIndex = recentIndex;
    NestProgramContext().nextCuttingOrder = 1;
    OpenNest(window, CurrentDocument());
    NestProgram().recentIndex = 0;
  }
  EnableNestMenus(window, OpenNestHeader());
}

// Needs an open nest. Parts that are too close do not forbid the run, but only Yes lets it go on,
// and leaving here changes neither the current command nor the failure flag.
void PostProcessCommand(HWND window, DesignDatabase& document) {
  Element* header = OpenNestHeader();
  if (header == nullptr) return;
  const long tooClose = ClearanceCheck(window, document, kFullCheck);
  if (tooClose > 0) {
    const std::string text = FormatC(kTooCloseText, tooClose, ProgramConfiguration().user.Nest.Clearance);
    if (MessageBox(window, text.c_str(), kTooCloseCaption, kTooCloseQuestionStyle) != IDYES) return;
  }
  SetCurrentNestCommand(kCommandPostProcess);
  const int done = NestWork().postProcessNest ? NestWork().postProcessNest(window, document, header) : 0;
  // With no post-processor installed done is 0, so the run counts as failed.
  NestProgram().postProcessingFailed = done == 0;
  // Posted, so the return to Select comes after this command and its tail have finished.
  Post(window, kCommandSelect);
}

// The new component does not stay where the command put it: it is moved to the cursor and goes
// straight into a drag, which the user ends at the wanted place.
void AddComponentRow(HWND window, DesignDatabase& document) {
  NestShell& shell = NestProgram();
  ClearActiveSet(nullptr, document);
  Element* placed = AddComponentCommand(window, document);
  if (placed == nullptr) return;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  // The cursor goes from screen to window pixels and then to nest coordinates; the drag below
  // needs both the pixels and the nest point.
  const Point at = ScreenToWorld(PixelPoint{cursor.x, cursor.y});
  placed->nestElem.position = at;
  shell.tool.placed = placed;
  shell.tool.rememberedCommand = 0;
  // The current command becomes the drag, not Add Component, so Esc or another Select takes the
  // drag branch of CancelNestingCommand.
  SetCurrentNestCommand(kCommandDrag);
  WindowDc dc(window);
  dc.sink()->DrawElement(document, *placed, kPenByState);
  NestStartDrag(dc.sink(), document, placed, at, cursor.x, cursor.y);
  ShowStatusText(kAddComponentPrompt);
}

// Archived elements are dropped from the selection before anything else, so they survive a delete.
// Nothing is deleted during a drag, as the dragged element could be among the selected ones.
void DeleteCommand(HWND window, DesignDatabase& document) {
  if (!Screen(window, document, false) || CurrentNestCommand() == kCommandDrag) return;
  if (MessageBox(window, kConfirmNestDeleteText, kConfirmNestDeleteCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  {
    // The inner block ends the window DC before the later steps, which redraw the window.
    WindowDc dc(window);
    DeleteActiveSet(dc.sink(), document);
  }
  // The model is put in order first: chains are marked and the nest renumbered after the elements
  // are gone, and only then are clearances checked and the window redrawn.
  MarkInstanceChains(document, true);
  Renumber(document);
  ClearanceCheck(window, document, kIncrementalCheck);
  Redraw(window);
}

void ActivePointRow(HWND window) {
  NestShell& shell = NestProgram();
  // The command being interrupted is saved with its step and rubber band, so it can be taken up
  // again. Whether the band shows must be read before the next line hides it, and the command
  // before it is replaced.
  shell.tool.savedFeedback = IsRubberBandShown();
  RestoreRubberBand(0, 0);
  shell.tool.savedCommand = CurrentNestCommand();
  shell.tool.savedStep = NestCommandStep();
  SetCurrentNestCommand(kCommandActivePoint);
  RestoreUsableSnap(window, true);
  SetModeCursor(kCommandActivePoint);
  // The command number itself is the prompt number here; the pick tools add 5 to theirs.
  ShowPrompt(kCommandActivePoint);
}

void PickTool(HWND window, int command) { StartPickCommand(window, command); }

// Send Select, make the command current with its prompt, the element pick
// mode after it.
void EntityTool(HWND window, int command) {
  // Has to come first: Select ends by setting command, cursor and prompt to idle, and would wipe
  // out what MakeCurrent sets below.
  Send(window, kCommandSelect);
  // Posted, so the pick mode arrives once the tool is current.
  Post(window, kSnapPickElement);
  MakeCurrent(command, command + 5);
}

// Does not go through Select, so a tool that needs a clean slate has to ask for clearSelection;
// only the selection is cleared, not the step or the rubber band.
void MarkedTool(HWND window, int command, int prompt, bool clearSelection) {
  if (clearSelection) {
    WindowDc dc(window);
    ClearActiveSet(dc.sink(), CurrentDocument());
  }
  MakeCurrent(command, prompt);
}

void ToggleBounces(HWND window) {
  NestShell& shell = NestProgram();
  shell.showBounces = !shell.showBounces;
  CheckMenuCommand(GetMenu(window), kCommandShowBounces, shell.showBounces);
}

// What a command row is handed.
struct Row {
  // Holds references and lives only for one call, so an action must not keep it. The ortho button
  // reads its mode from the upper word of control.
  HWND window;
  NestShell& shell;
  DesignDatabase& document;
  int command;
  int notification;
  LPARAM control;
};
using RowAction = void (*)(Row& r);

// Both ends belong to the range; the recent files are the one row that spans several numbers. The
// action is a plain function pointer, so its lambda cannot capture anything and must take what it
// needs from Row.
struct DispatcherRow {
  int first;  // the row serves the commands first to last
  int last;
  RowAction run;
};

// Searched from the top, and the first row that fits is the one that runs.
const DispatcherRow kRows[] = {
    {kSnapSearch, kSnapSearch, [](Row& r) { SnapCommand(r.command); }},
    {kSnapIntersect, kSnapIntersect, [](Row& r) { SnapCommand(r.command); }},
    {kSnapKeyboard, kSnapKeyboard, [](Row& r) { SnapCommand(r.command); }},
    {kSnapCentre, kSnapCentre, [](Row& r) { SnapCommand(r.command); }},
    {kSnapBisect, kSnapBisect, [](Row& r) { SnapCommand(r.command); }},
    {kSnapEndpoint, kSnapEndpoint, [](Row& r) { SnapCommand(r.command); }},
    {kSnapFreehand, kSnapFreehand, [](Row& r) { SnapCommand(r.command); }},
    {kSnapPickElement, kSnapPickElement, [](Row& r) { SnapCommand(r.command); }},
    {kSnapQuadrant, kSnapQuadrant, [](Row& r) { SnapCommand(r.command); }},
    {kSnapAngleReference, kSnapAngleReference, [](Row& r) { SnapCommand(r.command); }},
    {kCommandEditIcm, kCommandEditIcm, [](Row& r) { MarkedTool(r.window, kCommandEditIcm, kPromptDragIcmNode, false); }},
    {kCommandTransformPlate, kCommandTransformPlate, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandRestoreFeedback, kCommandRestoreFeedback, [](Row&) { RestoreRubberBand(1, 0); }},
    {kCommandOrthoButton, kCommandOrthoButton,
     [](Row& r) { OrthoCommand(r.window, OrthoModeForCommand(r.command, static_cast<int>(HIWORD(r.control)))); }},
    {kCommandOrthoOff, kCommandOrthoOff, [](Row& r) { OrthoCommand(r.window, 0); }},
    {kCommandOrthoHorizontal, kCommandOrthoHorizontal, [](Row& r) { OrthoCommand(r.window, 1); }},
    {kCommandOrthoVertical, kCommandOrthoVertical, [](Row& r) { OrthoCommand(r.window, 2); }},
    {kCommandOrthoNearest, kCommandOrthoNearest, [](Row& r) { OrthoCommand(r.window, 3); }},
    {kCommandFileNew, kCommandFileNew, [](Row& r) { NewCommand(r.window); }},
    {kCommandFileOpen, kCommandFileOpen, [](Row& r) { OpenCommand(r.window, 0); }},
    {kCommandFileSave, kCommandFileSave,
     [](Row& r) {
       // The tool is ended before saving, so a drag still in progress does not get into the file.
       CancelNestingCommand(r.window);
       SaveNest(r.window, r.document);
     }},
    {kCommandFileSaveAs, kCommandFileSaveAs,
     [](Row& r) {
       CancelNestingCommand(r.window);
       SaveNestAs(r.window, r.document);
     }},
    {kCommandFilePrint, kCommandFilePrint, [](Row& r) { PrintNest(r.window, r.document); }},
    {kCommandExit, kCommandExit, [](Row& r) { ExitCommand(r.window); }},
    {kCommandRecentFirst, kCommandRecentLast,
     [](Row& r) { OpenCommand(r.window, r.command - kCommandRecentFirst + 1); }},
    {kCommandPostProcess, kCommandPostProcess, [](Row& r) { PostProcessCommand(r.window, r.document); }},
    {kCommandPlateUsage, kCommandPlateUsage, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandPlateSize, kCommandPlateSize, [](Row& r) { PlateSizeCommand(r.window, r.document); }},
    {kCommandSkeleton, kCommandSkeleton, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandPrintArea, kCommandPrintArea,
     [](Row& r) {
       // A successful setup leaves the printer held while the user marks the area;
       // CancelNestingCommand frees it if the command is given up. When the setup is not
       // completed, the current tool goes on and gets its rubber band back.
       Redraw(r.window);
       RestoreRubberBand(0, 0);
       if (PrintSetup(r.window, r.document)) {
         MakeCurrent(kCommandPrintArea, kPromptPrintArea);
       } else {
         RestoreRubberBand(1, 0);
       }
     }},
    {kCommandAddGroup, kCommandAddGroup, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandCreateGroup, kCommandCreateGroup,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {kCommandDissolveGroup, kCommandDissolveGroup,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {kCommandGroupPathEdit, kCommandGroupPathEdit, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandDeleteGroupPath, kCommandDeleteGroupPath,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       // Ends whatever tool was active once the path is gone, before the window is drawn again.
       Send(r.window, kCommandSelect);
       Redraw(r.window);
     }},
    {kCommandSelect, kCommandSelect, [](Row& r) { CancelNestingCommand(r.window); }},
    {kCommandCopySingle, kCommandCopySingle,
     [](Row& r) {
       // The copy commands drop the start marker as well as archived elements; Move below drops
       // only the archived ones, so the marker can be moved but not copied.
       if (Screen(r.window, r.document, true)) PickTool(r.window, r.command);
     }},
    {kCommandCopyLine, kCommandCopyLine,
     [](Row& r) {
       if (Screen(r.window, r.document, true)) PickTool(r.window, r.command);
     }},
    {kCommandCopyArc, kCommandCopyArc,
     [](Row& r) {
       if (Screen(r.window, r.document, true)) PickTool(r.window, r.command);
     }},
    {kCommandCopyGrid, kCommandCopyGrid,
     [](Row& r) {
       if (Screen(r.window, r.document, true)) PickTool(r.window, r.command);
     }},
    {kCommandMove, kCommandMove,
     [](Row& r) {
       if (Screen(r.window, r.document, false)) PickTool(r.window, r.command);
     }},
    {kCommandDelete, kCommandDelete, [](Row& r) { DeleteCommand(r.window, r.document); }},
    {kCommandActivePoint, kCommandActivePoint, [](Row& r) { ActivePointRow(r.window); }},
    {kCommandAddComponent, kCommandAddComponent, [](Row& r) { AddComponentRow(r.window, r.document); }},
    {kCommandPlaceEntity, kCommandPlaceEntity,
     [](Row& r) {
       // Sent before MakeCurrent, because Select sets the current command to 0.
       Send(r.window, kCommandSelect);
       MakeCurrent(kCommandPlaceEntity, kPromptChangeProperties);
     }},
    {kCommandQueryPointToPoint, kCommandQueryPointToPoint, [](Row& r) { PickTool(r.window, r.command); }},
    {kCommandQueryEntity, kCommandQueryEntity, [](Row& r) { EntityTool(r.window, r.command); }},
    {kCommandDimensionLine, kCommandDimensionLine,
     [](Row& r) {
       Send(r.window, kCommandSelect);
       RestoreUsableSnap(r.window, false);
       MakeCurrent(kCommandDimensionLine, kPromptDimensionFirstPoint);
     }},
    {kCommandDimensionRadius, kCommandDimensionRadius, [](Row& r) { EntityTool(r.window, r.command); }},
    {kCommandDimensionAngle, kCommandDimensionAngle, [](Row& r) { EntityTool(r.window, r.command); }},
    {kCommandDimensionDiameter, kCommandDimensionDiameter, [](Row& r) { EntityTool(r.window, r.command); }},
    {kCommandProfileRemoveLast, kCommandProfileRemoveLast,
     [](Row& r) {
       // Removing the last pick has a meaning only in the two tools that collect picks; at other
       // times the command is ignored.
       if (CurrentNestCommand() == kCommandGroupPathEdit || CurrentNestCommand() == kCommandChangeCuttingOrder)
         Served(r.window, r.document, r.command);
     }},
    {kCommandAddStart, kCommandAddStart, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandShowBounces, kCommandShowBounces, [](Row& r) { ToggleBounces(r.window); }},
    {kCommandHelpTopics, kCommandHelpTopics, [](Row& r) { OpenHelpFile(r.window, kNestHelpFile); }},
    {kCommandHelpOnHelp, kCommandHelpOnHelp, [](Row& r) { OpenHelpFile(r.window, kNestHelpOnHelpFile); }},
    {kCommandHeadSpacing, kCommandHeadSpacing, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandFill, kCommandFill,
     [](Row& r) {
       if (Screen(r.window, r.document, true)) Served(r.window, r.document, r.command);
     }},
    {kCommandPattern, kCommandPattern,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {kCommandClearPath, kCommandClearPath,
     [](Row& r) {
       // Asked before the handler runs; any answer but OK leaves the path as it is.
       if (MessageBox(r.window, GetResString(kClearPathQuestion), kNestTitle, MB_OKCANCEL) != IDOK) return;
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {kCommandChangeCuttingOrder, kCommandChangeCuttingOrder,
     [](Row& r) {
       // The tool is made current before its handler runs. The status text comes last, so that it
       // is what the user sees once both are done.
       MarkedTool(r.window, kCommandChangeCuttingOrder, 0, true);
       Served(r.window, r.document, r.command);
       ShowStatusText(kSelectFirstComponent);
     }},
    {kCommandCuttingDirection, kCommandCuttingDirection,
     [](Row& r) { MarkedTool(r.window, kCommandCuttingDirection, kPromptToggleDirection, false); }},
    {kCommandRapidFeed, kCommandRapidFeed, [](Row& r) { MarkedTool(r.window, kCommandRapidFeed, kPromptFeedToggle, false); }},
    {kCommandFinishReorder, kCommandFinishReorder,
     [](Row& r) {
       if (CurrentNestCommand() != kCommandChangeCuttingOrder) return;
       // Back to Select first: its idle prompt would cover what the end of
       // the order says in the status window.
       MakeCurrent(0, 0);
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {kCommandReorderStep, kCommandReorderStep,
     [](Row& r) {
       // Ignored when the cutting-order tool is not the current command.
       if (CurrentNestCommand() == kCommandChangeCuttingOrder) Served(r.window, r.document, r.command);
     }},
    {kCommandLeadIn, kCommandLeadIn, [](Row& r) { MarkedTool(r.window, kCommandLeadIn, kPromptLeadInPoint, true); }},
    {kCommandResetLeadIn, kCommandResetLeadIn,
     [](Row& r) {
       // The selection is screened before the question, so the user is not asked about nothing.
       if (!Screen(r.window, r.document, false)) return;
       if (MessageBox(r.window, GetResString(kResetLeadInQuestion), kNestTitle, MB_OKCANCEL) != IDOK) return;
       Served(r.window, r.document, r.command);
     }},
    {kCommandEnslave, kCommandEnslave,
     [](Row& r) {
       if (Screen(r.window, r.document, true)) Served(r.window, r.document, r.command);
     }},
    {kCommandFree, kCommandFree,
     [](Row& r) {
       if (Screen(r.window, r.document, false)) Served(r.window, r.document, r.command);
     }},
    {kCommandAddStop, kCommandAddStop, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandAnalysis, kCommandAnalysis, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandArchive, kCommandArchive,
     [](Row& r) {
       if (Screen(r.window, r.document, false)) Served(r.window, r.document, r.command);
     }},
    {kCommandUnarchive, kCommandUnarchive,
     [](Row& r) {
       // Screen cannot be used here: it would drop the archived elements, the very ones this
       // command is for.
       if (GetActiveCount(r.document) > 0) Served(r.window, r.document, r.command);
     }},
    {kCommandClearanceCheck, kCommandClearanceCheck, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandComponentOptions, kCommandComponentOptions,
     [](Row& r) {
       if (OpenNestHeader() != nullptr) ComponentOptionsCommand(r.window, r.document);
     }},
    {kCommandDisplayOptions, kCommandDisplayOptions, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandNestOptions, kCommandNestOptions, [](Row& r) { Served(r.window, r.document, r.command); }},
    {kCommandToolbarOption, kCommandToolbarOption,
     [](Row& r) {
       ToggleToolbar(r.window);
       Redraw(r.window);
     }},
};

// The view commands (common/shell/shared_command_rows.h) run this
// program's own view handler.
const DispatcherRow kViewRow{0, 0, [](Row& r) { RunViewCommand(r.window, r.command); }};

// View commands are tested first and win over a table row with the same number. nullptr means only
// that this table has no row; the shared rows may still have one.
const DispatcherRow* FindRow(int command) {
  if (IsViewCommand(command)) return &kViewRow;
  for (const DispatcherRow& row : kRows) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

}  // namespace

// Tells that a number leads somewhere, not that its work is installed: a row that calls Served may
// still do nothing.
bool HasNestDispatcherRow(int command) {
  return FindRow(command) != nullptr || FindSharedCommandRow(command) != nullptr;
}

// Reads the separate list kServed, not the table, so a new row that hands its work to Served needs
// its number there too.
bool IsServedByOtherPart(int command) {
  return std::find(std::begin(kServed), std::end(kServed), command) != std::end(kServed);
}

// The way back to idle, used by Select and by commands that must not find a tool running. The
// switch undoes what is special to the current command, and the lines after it reset what all
// tools share.
void CancelNestingCommand(HWND window) {
  NestShell& shell = NestProgram();
  ShowError(0);
  switch (CurrentNestCommand()) {
    case kCommandPrintArea:
      FreePrinter(window);
      break;
    case kCommandEditIcm:
    case kCommandChangeCuttingOrder:
      // The negative number tells the tool's handler to give up rather than start. The current
      // command is still set at this moment, since it is cleared only further down.
      Served(window, CurrentDocument(), -CurrentNestCommand());
      // Posted, so the window is drawn again after the tool state below has been reset.
      if (CurrentNestCommand() == kCommandChangeCuttingOrder) Post(window, kCommandRefresh);
      break;
    case kCommandDrag:
    case kCommandFill: {
      // Fill shares the clean-up of a drag. The drag is cancelled only if an element is being
      // dragged, but dragAbandoned is told in either case. The placed element is forgotten last,
      // after both have had their turn.
      HideValueEditWindow(shell.valueWindow);
      WindowDc dc(window);
      if (NestDraggedElement() != nullptr) NestCancelDrag(dc.sink(), CurrentDocument());
      if (NestWork().dragAbandoned) NestWork().dragAbandoned(window, CurrentDocument());
      shell.tool.placed = nullptr;
      shell.tool.nestDrag = false;
      break;
    }
    default:
      break;
  }
  // Runs for every command, even when none was active, so Select also clears a leftover step,
  // pending element or prompt.
  RestoreRubberBand(0, 1);
  EraseRubberBand(window);
  shell.tool.zoomBand = false;
  shell.tool.pending = nullptr;
  SetNestCommandStep(0);
  SetCurrentNestCommand(0);
  SetModeCursor(0);
  ShowPrompt(0);
}

// Select first, then a usable snap mode, then the tool: each step would overwrite the cursor or
// prompt of a later one if the order were changed. The prompt number is the command number plus 5.
void StartPickCommand(HWND window, int command) {
  Send(window, kCommandSelect);
  RestoreUsableSnap(window, false);
  MakeCurrent(command, command + 5);
}

// Commands that leave the nest list alone and so may run while the
// cutting-order tool holds its picks.
bool KeepsReorder(int command) {
  static constexpr int kKept[] = {
      kCommandFinishReorder, kCommandReorderStep, kCommandProfileRemoveLast, kCommandSelect, kCommandRefresh,
      kCommandRestoreFeedback, kCommandZoomLast, kCommandRealSize, kCommandPanOut, kCommandZoomAll,
      kCommandZoomActive, kCommandHelpTopics, kCommandHelpOnHelp, kCommandAbout, kSnapSearch, kSnapIntersect,
      kSnapKeyboard, kSnapCentre, kSnapBisect, kSnapEndpoint, kSnapFreehand, kSnapPickElement, kSnapQuadrant,
      kSnapAngleReference,
  };
  // The zoom commands are allowed because they only remember the tool and change the view, not the
  // nest.
  return IsZoomCommand(command) || std::find(std::begin(kKept), std::end(kKept), command) != std::end(kKept);
}

void HandleNestingCommand(HWND window, int command, LPARAM control, int notification) {
  NestShell& shell = NestProgram();
  // The cutting-order tool holds references into the nest list: any command
  // that could change the list leaves the tool first, as Esc does.
  if (CurrentNestCommand() == kCommandChangeCuttingOrder && !KeepsReorder(command)) CancelNestingCommand(window);
  if (const DispatcherRow* row = FindRow(command)) {
    // Built after a possible cancel above, so the action sees the state as it is after the tool
    // has ended.
    Row r{window, shell, CurrentDocument(), command, notification, control};
    row->run(r);
  } else if (const SharedCommandRow* shared = FindSharedCommandRow(command)) {
    // Reached only for numbers that have no row in this program's table. A number unknown to both
    // does nothing but still gets the tail below.
    shared->run(window, CurrentDocument());
  }
  // The common tail of every command.
  SetNestWindowTitle(window, CurrentDocument());
  UpdateToolbarButtons(CurrentDocument());
  ReleaseCommandButton(command);
}

}  // namespace korv
