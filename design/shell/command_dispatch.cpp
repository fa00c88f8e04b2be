/*
 * Routes a command identifier to what it does. HandleCommand tries the point tools, the element
 * tools, this program's own rows and the shared rows in that order, then runs a tail that updates
 * the title and the toolbar. A tool starts by sending kCommandSelect, so SelectCommand winds up
 * the command in progress before the new one becomes current. A zoom is different: it suspends the
 * tool, kept in rememberedCommand, and SelectCommand hands back to it. The snap mode, the rubber
 * band and the command step are state shared by these paths.
 */
#include "design/shell/command_dispatch.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/component/component_options_dialog.h"
#include "common/debug/debug_dialogs.h"
#include "common/device/area_printing.h"
#include "common/edit/active_set_ops.h"
#include "common/edit/value_window.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/pick/snap.h"
#include "common/frame/query/component_summary.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/paths/file_dialogs.h"
#include "common/profile/profile_commands.h"
#include "common/profile/spline.h"
#include "common/profile_dialogs/profile_dialogs.h"
#include "common/resource_ids/message_ids.h"
#include "common/resource_ids/prompt_ids.h"
#include "common/shell/save_question.h"
#include "common/ui/ui_modules.h"
#include "common/view/view_mapping.h"
#include "common/model/hole_sets.h"
#include "design/drill/drill_program_services.h"
#include "design/holes/hole_set_commands.h"
#include "design/shapes/dialogs/shape_commands.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "design/import/exchange_commands.h"
#include "design/shell/file_reports.h"
#include "design/shell/main_window.h"
#include "design/shell/mouse_tools.h"
#include "design/shell/view_tools.h"
#include "common/shell/shared_command_rows.h"
#include "common/shell/window_dc.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

constexpr int kModeListComponents = 3;

// Commands that start a point tool: the next click is snapped.
constexpr int kPointTools[] = {kCommandCopySingle, kCommandCopyLine, kCommandCopyArc, kCommandCopyGrid, kCommandMove, kCommandQueryPointToPoint, kCommandDimensionLine, kCommandPointSingle, kCommandRectangularSet, kCommandCircularSet, kCommandLinearSet, kCommandGridSet, kCommandLinePointPoint,
                               kCommandHorizontalLine, kCommandVerticalLine, kCommandNormalPair, kCommandLinePointAngle, kCommandLinePointCircle, kCommandRectangle, kCommandCircleCentreRadius, kCommandCircleCentreTangent, kCommandCircleCentreEdge, kCommandCirclePointPointPoint, kCommandCirclePointPointRadius, kCommandCirclePointTanRadius, kCommandStandardRectangle,
                               kCommandStandardCircle, kCommandStandardSlot, kCommandPickPrecut, kCommandStandardSegment, kCommandStandardCone, kCommandStandardEllipse, kCommandRightCylinder, kCommandObliqueCylinder, kCommandRightCone, kCommandObliqueCone, kCommandTransformer, kCommandLobsterBack, kCommandDrillingDatum};
// Commands that start an element tool: the next click picks an element.
constexpr int kElementTools[] = {kCommandTrimExtend, kCommandAutoTrim, kCommandQueryEntity, kCommandDimensionRadius, kCommandDimensionAngle, kCommandDimensionDiameter, kCommandParallelLine, kCommandLineCircleAngle, kCommandLineCircleCircle, kCommandProfileElementLine, kCommandCircleTanTanRadius,
                                 kCommandCircleLineLineLine, kCommandCircleConcentric, kCommandProfileElementArc, kCommandFillet, kCommandChamfer, kCommandOffsetProfile, kCommandComponentMajor, kCommandComponentMinor, kCommandLineMarking, kCommandHoleSet};

bool IsIn(const int* first, const int* last, int command) { return std::find(first, last, command) != last; }
bool IsPointTool(int command) { return IsIn(std::begin(kPointTools), std::end(kPointTools), command); }
bool IsElementTool(int command) { return IsIn(std::begin(kElementTools), std::end(kElementTools), command); }
// These suspend the running tool instead of ending it.
bool IsZoomCommand(int command) { return command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate; }
// StartPointTool and ActivePointCommand leave these modes before they ask for a point.
bool IsPickOrKeyboardMode(int mode) { return mode == kSnapPickElement || mode == kSnapAngleReference || mode == kSnapKeyboard; }

// Queued: the command runs after the handler now at work has returned.
void Post(HWND window, int command) { PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }
// Runs at once and returns when the command is done, so the caller can build on its effect.
void Send(HWND window, int command) { SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }

// Changes command, cursor and prompt together. The prompt is passed separately because its offset
// from the command differs between tools.
void MakeCurrent(int command, int prompt) {
  SetCurrentCommand(command);
  SetModeCursor(command);
  ShowPrompt(static_cast<unsigned>(prompt));
}

void RunViewCommand(HWND window, int command) {
  DesignShell& shell = Shell();
  if (!CanInterruptCommand()) return;
  if (IsZoomCommand(command)) {
    // With the mouse button down the zoom is refused.
    if (shell.tool.buttonDown) return;
    RestoreRubberBand(0, 0);
    // Going from one zoom to another keeps the first remembered tool: a line tool, zoom in, then
    // zoom out still returns to the line tool.
    if (!IsZoomCommand(CurrentCommand())) shell.tool.rememberedCommand = CurrentCommand();
    // The suspended tool keeps its step; it carries on after the zoom.
    MakeCurrent(command, command + 5);
    return;
  }
  if (command == kCommandZoomActive && GetActiveCount(CurrentDesign()) == 0) return;
  // The two calls must stay around the view change; the print area row uses the same pair around
  // its setup.
  RestoreRubberBand(0, 0);
  ApplyImmediateView(window, command);
  RestoreRubberBand(1, 0);
}

// Winds up the current command: what it left open is closed first, while CurrentCommand still
// names it, then the band and the step are cleared. A zoom returns to the remembered command, with
// the step at 0; after any other command the current one is 0, meaning none.
void SelectCommand(HWND window) {
  DesignShell& shell = Shell();
  ShowError(0);
  ClearIntersectPick();
  switch (CurrentCommand()) {
    case kCommandDrag: {
      HideValueEditWindow(shell.valueWindow);
      AbandonDrag(window);
      break;
    }
    case kCommandPrintArea:
      // Counterpart of PrintSetup in the print area row: leaving the command without printing
      // still frees the printer.
      FreePrinter(window);
      break;
    case kCommandSetIncludeExclude:
      if (Element* set = FirstSelectedSet(CurrentDesign())) {
        WindowDc dc(window);
        EndSetPointSelection(dc.sink(), CurrentDesign(), set);
      }
      break;
    case kCommandComponentMajor:
      // Leaving this command ends the building. A component whose member list is still empty is
      // deleted, so that none stays behind in the design.
      shell.tool.componentBuilding = false;
      if (Element* component = GetFirstActive(CurrentDesign(), kComponentKind);
          component != nullptr && component->cmp.first == nullptr) {
        DeleteComponent(CurrentDesign(), component);
        InvalidateRect(window, nullptr, true);
      }
      break;
    default:
      break;
  }
  RestoreRubberBand(0, 1);
  EraseRubberBand(window);
  SetCommandStep(0);
  shell.tool.zoomBand = false;
  const int next = IsZoomCommand(CurrentCommand()) ? shell.tool.rememberedCommand : 0;
  MakeCurrent(next, next);
}

void DeleteCommand(HWND window) {
  DesignDatabase& design = CurrentDesign();
  // An empty selection, a component being built or a trim under way each block the delete.
  if (GetActiveCount(design) == 0 || Shell().tool.componentBuilding || CurrentCommand() == kCommandTrimExtend) return;
  // Plain geometry goes without a question; profiles, components and sets are asked about first.
  // Any answer but OK keeps everything.
  const bool ask = AnyActiveOfKind(design, kProfileKind) || AnyActiveOfKind(design, kComponentKind) ||
                   AnyActiveOfKind(design, kSetKind);
  if (ask && MessageBox(window, kConfirmDeleteText, kConfirmDeleteCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  WindowDc dc(window);
  DeleteActiveSet(dc.sink(), design);
}

void ActivePointCommand(HWND window) {
  DesignShell& shell = Shell();
  RestoreRubberBand(0, 0);
  // Command and step are saved because the point is asked for in the middle of another tool.
  // kCommandSelect is not sent here, since it would reset both.
  shell.tool.savedCommand = CurrentCommand();
  shell.tool.savedStep = CommandStep();
  SetCurrentCommand(kCommandActivePoint);
  if (IsPickOrKeyboardMode(Snaps().snapMode)) {
    // If the previous mode is a pick or keyboard mode too, it is set to search before the switch.
    if (IsPickOrKeyboardMode(Snaps().previousSnapMode)) Snaps().previousSnapMode = kSnapSearch;
    Send(window, kSnapSearch);
  }
  SetModeCursor(kCommandActivePoint);
  ShowPrompt(kCommandActivePoint);
}

void ActivateAllCommand(HWND window) {
  try {
    // Running out of memory is reported and not passed on; the refresh follows in both cases, to
    // show what is active now.
    ActivateAll(CurrentDesign());
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory("to activate all");
  }
  Post(window, kCommandRefresh);
}

void SegmentToggle(HWND button, int& toggle, int notification) {
  // A nonzero notification is stored as the new value, while 0 flips the old one: 2 becomes 0, and
  // 0 becomes 1. The value changes even without a button.
  toggle = notification != 0 ? notification : !toggle;
  if (button != nullptr) UpdateButton(button, toggle);
}

void FixEndPointStart(HWND window) {
  DesignShell& shell = Shell();
  // HandleCommand's tail falls back to this command once no profile is active.
  shell.tool.rememberedCommand = CurrentCommand();
  MakeCurrent(kCommandFixEndPoint, kPromptFixEndPoint);
  if (Snaps().snapMode == kSnapPickElement) Send(window, kSnapSearch);
  Element* profile = GetFirstActive(CurrentDesign(), kProfileKind);
  if (profile != nullptr && profile->profile.last != nullptr) {
    // The base under the profile's last element may be hidden; it is made visible while the end
    // point is being fixed.
    if (Element* base = profile->profile.last->pfElem.base) base->hidden = 0;
  }
}

void FreeEndPointStart(HWND window) {
  DesignShell& shell = Shell();
  DesignDatabase& design = CurrentDesign();
  Element* profile = GetFirstActive(design, kProfileKind);
  // With flags at 2 and a point as the base of the first element, that element is released at once
  // and no tool starts.
  if (profile != nullptr && profile->profile.flags == 2 && profile->profile.first != nullptr &&
      profile->profile.first->pfElem.base != nullptr && profile->profile.first->pfElem.base->kind == kPointKind) {
    ReleaseProfileElement(design, profile, profile->profile.first, false);
    profile->profile.flags = 0;
    // The first element is read again here, because the release can have changed which one it is
    // or left none.
    if (profile->profile.first != nullptr && profile->profile.first->pfElem.base != nullptr)
      profile->profile.first->pfElem.base->hidden = 0;
    Send(window, kCommandRefresh);
    return;
  }
  shell.tool.rememberedCommand = CurrentCommand();
  MakeCurrent(kCommandFreeEndPoint, kPromptFreeEndPoint);
  if (Snaps().snapMode == kSnapPickElement) Send(window, kSnapSearch);
}

void OpenHelpFile(HWND window, const char* file) {
  const std::filesystem::path path = InstallFolder() / file;
  std::string error;
  // A missing file and a viewer that fails both end in the message below.
  if (std::filesystem::exists(path) && OpenInViewer(path, &error)) return;
  MessageBox(window, FillText(kHelpMissingText, {file}).c_str(), kDesignTitle, MB_ICONEXCLAMATION);
}

void OpenRecent(HWND window, int command) {
  DesignShell& shell = Shell();
  SendSelect(window);
  if (Hooks().QuerySaveModified(window, CurrentDesign())) {
    // The index counts from 1, so kCommandRecentFirst gives 1 and the command after it 2; 0 goes
    // with a plain open, as in the file open row. It is set back to 0 even when the user declines,
    // so that a later open does not reuse it.
    shell.recentIndex = command - kCommandRecentFirst + 1;
    OpenDesign(window, CurrentDesign());
  }
  shell.recentIndex = 0;
}

// What a command row is handed.
struct Row {
  // The row object lasts only for the call of run, so an action must not keep a reference to it.
  HWND window;
  DesignShell& shell;
  DesignDatabase& design;
  int command;
  int notification;
  LPARAM control;
};
using RowAction = void (*)(Row& r);

struct DispatcherRow {
  int first;  // the row serves the commands first to last
  int last;
  RowAction run;
};

void DrawingCommand(Row& r, void (*action)(DrawSink*, DesignDatabase&)) {
  // The window DC lives just as long as the action, which suits commands that need only a drawing
  // target and the design.
  WindowDc dc(r.window);
  action(dc.sink(), r.design);
}

// The commands that act at once, by identifier. Tool starts are not here:
// they start by pattern (kPointTools, kElementTools).
const DispatcherRow kRows[] = {
    {kSnapSearch, kSnapSearch, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapIntersect, kSnapIntersect, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapKeyboard, kSnapKeyboard, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapCentre, kSnapCentre, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapBisect, kSnapBisect, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapEndpoint, kSnapEndpoint, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapFreehand, kSnapFreehand, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapPickElement, kSnapPickElement, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapQuadrant, kSnapQuadrant, [](Row& r) { SelectSnapMode(r.command); }},
    {kSnapAngleReference, kSnapAngleReference, [](Row& r) { SelectSnapMode(r.command); }},
    {kCommandRestoreFeedback, kCommandRestoreFeedback, [](Row&) { RestoreRubberBand(0, 0); }},
    {kCommandOrthoButton, kCommandOrthoButton, [](Row& r) { SetOrthoMode(static_cast<int>(HIWORD(static_cast<std::uintptr_t>(r.control)))); }},
    {kCommandOrthoOff, kCommandOrthoOff, [](Row&) { SetOrthoMode(0); }},
    {kCommandOrthoHorizontal, kCommandOrthoHorizontal, [](Row&) { SetOrthoMode(1); }},
    {kCommandOrthoVertical, kCommandOrthoVertical, [](Row&) { SetOrthoMode(2); }},
    {kCommandOrthoNearest, kCommandOrthoNearest, [](Row&) { SetOrthoMode(3); }},
    {kCommandRunMacro, kCommandRunMacro,
     [](Row& r) {
       SendSelect(r.window);
       ImportFile(r.window, r.design, kExchangeMacro);
       // Posted whatever the import returned, so the redraw comes after this command's tail.
       Post(r.window, kCommandRefresh);
     }},
    {kCommandFileNew, kCommandFileNew,
     [](Row& r) {
       SendSelect(r.window);
       // The tool is wound up before the question; a false answer leaves the current design in
       // place.
       if (Hooks().QuerySaveModified(r.window, CurrentDesign())) NewDesign(r.window, CurrentDesign());
     }},
    {kCommandFileOpen, kCommandFileOpen,
     [](Row& r) {
       SendSelect(r.window);
       if (Hooks().QuerySaveModified(r.window, CurrentDesign())) {
         r.shell.recentIndex = 0;
         OpenDesign(r.window, CurrentDesign());
       }
     }},
    {kCommandFileSave, kCommandFileSave, [](Row& r) { SaveDesign(r.window, r.design); }},
    {kCommandFileSaveAs, kCommandFileSaveAs, [](Row& r) { SaveDesignAs(r.window, r.design); }},
    {kCommandFilePrint, kCommandFilePrint, [](Row& r) { PrintDesign(r.window, r.design); }},
    {kCommandExit, kCommandExit,
     [](Row& r) {
       SendSelect(r.window);
       ExitCommand(r.window);
     }},
    {kCommandRecentFirst, kCommandRecentLast, [](Row& r) { OpenRecent(r.window, r.command); }},
    {kCommandImport, kCommandImport,
     [](Row& r) {
       // The view changes only if the import returned something other than 0.
       if (ImportFile(r.window, r.design, kExchangeGeometry) != 0) Post(r.window, kCommandZoomAll);
     }},
    // A failed export has told the user already, and leaves no file.
    {kCommandExport, kCommandExport, [](Row& r) { ExportDesign(r.window, r.design); }},
    {kCommandPrintArea, kCommandPrintArea,
     [](Row& r) {
       RestoreRubberBand(0, 0);
       if (PrintSetup(r.window, r.design)) {
         // The command stays current while the area is chosen, and SelectCommand frees the printer
         // when it ends. If the setup returns false, the former command carries on.
         MakeCurrent(kCommandPrintArea, kPromptPrintArea);
       } else {
         RestoreRubberBand(1, 0);
       }
     }},
    {kCommandSelect, kCommandSelect, [](Row& r) { SelectCommand(r.window); }},
    {kCommandDelete, kCommandDelete, [](Row& r) { DeleteCommand(r.window); }},
    {kCommandActivePoint, kCommandActivePoint, [](Row& r) { ActivePointCommand(r.window); }},
    {kCommandActivateAll, kCommandActivateAll, [](Row& r) { ActivateAllCommand(r.window); }},
    {kCommandRandomSet, kCommandRandomSet,
     [](Row& r) {
       SendSelect(r.window);
       // The command is current only while the set is made; the select at the end winds it up
       // again.
       MakeCurrent(kCommandRandomSet, kCommandRandomSet);
       {
         // The inner block ends the life of the DC before the select below, which draws through
         // the window itself.
         WindowDc dc(r.window);
         CreateHoleSetCommand(r.window, dc.sink(), CurrentDesign(), kRandomSet, 0.0, 0.0);
       }
       SendSelect(r.window);
     }},
    {kCommandEditSet, kCommandEditSet, [](Row&) { MakeCurrent(kCommandEditSet, kPromptEditSet); }},
    {kCommandSetIncludeExclude, kCommandSetIncludeExclude,
     [](Row& r) {
       Element* set = FirstSelectedSet(r.design);
       if (set == nullptr) return;
       WindowDc dc(r.window);
       // Its counterpart, EndSetPointSelection, is called by SelectCommand when this command ends.
       StartSetPointSelection(r.window, dc.sink(), r.design, set);
       MakeCurrent(kCommandSetIncludeExclude, kPromptSetIncludeExclude);
     }},
    {kCommandComponentPostProcess, kCommandComponentPostProcess,
     [](Row& r) {
       // As the menu offers it: one component with hole sets, none being built.
       if (r.shell.tool.componentBuilding || GetActiveCount(r.design) != 1) return;
       // The count of one tested above is why the result is used without a null test.
       Element* component = GetFirstActive(r.design, 0);
       if (component->kind != kComponentKind) return;
       ComponentSummary summary;
       GetComponentSummary(component, &summary, LineMarkingAvailable());
       if (summary.holeSetCount > 0) PostProcessComponentCommand(r.window, r.design, component);
     }},
    {kCommandLineType, kCommandLineType, [](Row& r) { SegmentToggle(r.shell.lineButton, r.shell.tool.lineSegments, r.notification); }},
    {kCommandCircleType, kCommandCircleType, [](Row& r) { SegmentToggle(r.shell.arcButton, r.shell.tool.arcSegments, r.notification); }},
    {kCommandProfileNew, kCommandProfileNew,
     [](Row& r) {
       SendSelect(r.window);
       MakeCurrent(kCommandProfileNew, kPromptProfileStart);
       // No drawing target is handed over, so the whole window is invalidated to show the cleared
       // selection.
       ClearActiveSet(nullptr, CurrentDesign());
       InvalidateRect(r.window, nullptr, true);
     }},
    {kCommandProfileResume, kCommandProfileResume,
     [](Row& r) {
       SendSelect(r.window);
       // Resuming also runs as kCommandProfileNew; the prompt differs, and the active set is kept
       // so the profile can go on.
       MakeCurrent(kCommandProfileNew, kPromptProfileNext);
     }},
    {kCommandProfileDissolve, kCommandProfileDissolve,
     [](Row& r) {
       if (GetActiveCount(r.design) > 0) DrawingCommand(r, DissolveActiveProfiles);
       SetCurrentCommand(0);
     }},
    {kCommandProfileClose, kCommandProfileClose,
     [](Row& r) {
       DrawingCommand(r, CloseActiveProfiles);
       MakeCurrent(0, 0);
     }},
    {kCommandProfileBreak, kCommandProfileBreak, [](Row&) { MakeCurrent(kCommandProfileBreak, kPromptProfileBreak); }},
    {kCommandProfileReverse, kCommandProfileReverse, [](Row& r) { DrawingCommand(r, ReverseActiveProfiles); }},
    {kCommandProfileRemoveLast, kCommandProfileRemoveLast, [](Row& r) { DrawingCommand(r, RetraceActiveProfiles); }},
    {kCommandFixEndPoint, kCommandFixEndPoint, [](Row& r) { FixEndPointStart(r.window); }},
    {kCommandFreeEndPoint, kCommandFreeEndPoint, [](Row& r) { FreeEndPointStart(r.window); }},
    {kCommandMakeSpline, kCommandMakeSpline,
     [](Row& r) {
       // Only the first active profile is turned into a spline; without one nothing happens.
       if (Element* profile = GetFirstActive(r.design, kProfileKind)) {
         WindowDc dc(r.window);
         MakeSpline(dc.sink(), r.design, profile, 0.25);
       }
     }},
    {kCommandAutoProfile, kCommandAutoProfile,
     [](Row& r) {
       // Duplicates go first, so that the profile is made from the active geometry that is left.
       DropDuplicateActiveGeometry(r.design);
       WindowDc dc(r.window);
       AutoProfileCommand(r.window, dc.sink(), r.design);
     }},
    {kCommandShapeOptions, kCommandShapeOptions, [](Row& r) { RunShapeLibraryOptions(r.window); }},
    {kCommandComponentNew, kCommandComponentNew,
     [](Row& r) {
       if (NewComponentCommand(r.window, r.design) != nullptr) {
         // The flag is up before the posted command runs, and SelectCommand lowers it when
         // kCommandComponentMajor ends.
         r.shell.tool.componentBuilding = true;
         Post(r.window, kCommandComponentMajor);
       }
       SetWindowTitle(r.window, CurrentDesign());
     }},
    {kCommandComponentDissolve, kCommandComponentDissolve,
     [](Row& r) {
       if (GetActiveCount(r.design) > 0) {
         WindowDc dc(r.window);
         DissolveActiveComponents(dc.sink(), r.design, false);
       }
       SetCurrentCommand(0);
     }},
    {kCommandComponentSelect, kCommandComponentSelect,
     [](Row& r) {
       // The dialog starts from the active component's name or from an empty one, so an earlier
       // choice is not carried over.
       if (GetFirstActive(r.design, kComponentKind) != nullptr) {
         CopyActiveComponentName(r.design);
       } else {
         ProgramComponentChoice().name.clear();
       }
       RunComponentDialog(r.design, kListDocument, kModeSelectComponent);
     }},
    {kCommandListComponents, kCommandListComponents, [](Row& r) { RunComponentDialog(r.design, kListDocument, kModeListComponents); }},
    {kCommandTestLines, kCommandTestLines, [](Row& r) { TestLinesCommand(r.window, r.design); }},
    {kCommandHelpTopics, kCommandHelpTopics, [](Row& r) { OpenHelpFile(r.window, kHelpFile); }},
    {kCommandHelpOnHelp, kCommandHelpOnHelp, [](Row& r) { OpenHelpFile(r.window, kHelpOnHelpFile); }},
    {kCommandProfileOptions, kCommandProfileOptions, [](Row& r) { ProfileOptionsCommand(r.window); }},
    {kCommandComponentOptions, kCommandComponentOptions, [](Row& r) { ComponentOptionsCommand(r.window, r.design); }},
    {kCommandToolbarOption, kCommandToolbarOption,
     [](Row& r) {
       ToggleToolbar(r.window);
       // Sent, not posted: the redraw has been handled before the tail updates the toolbar
       // buttons.
       Send(r.window, kCommandRefresh);
     }},
    {kCommandImportOptions, kCommandImportOptions, [](Row& r) { ImportOptionsCommand(r.window); }},
};

// The view commands (common/shell/shared_command_rows.h) run this
// program's own view handler.
const DispatcherRow kViewRow{0, 0, [](Row& r) { RunViewCommand(r.window, r.command); }};

// View commands are tested first, so a row for one of them in kRows would never run. Within the
// table the first matching range wins, and null means that neither place knows the command.
const DispatcherRow* FindRow(int command) {
  if (IsViewCommand(command)) return &kViewRow;
  for (const DispatcherRow& row : kRows) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

}  // namespace

// Sent rather than posted, so a caller can count on the former command being wound up when this
// returns.
void SendSelect(HWND window) { Send(window, kCommandSelect); }

// Asks the same four sources as HandleCommand; a source added to one belongs in the other as well.
bool HasDispatcherRow(int command) {
  return IsPointTool(command) || IsElementTool(command) || FindRow(command) != nullptr ||
         FindSharedCommandRow(command) != nullptr;
}

void StartPointTool(HWND window, int command) {
  SendSelect(window);
  if (IsPickOrKeyboardMode(Snaps().snapMode)) {
    // Goes back to the previous snap mode, since the tool needs a point: pick element with
    // endpoint before it returns to endpoint. If the previous one is a pick or keyboard mode too,
    // search is used. Snap modes are command identifiers, so the mode itself can be sent.
    int previous = Snaps().previousSnapMode;
    if (IsPickOrKeyboardMode(previous)) previous = kSnapSearch;
    Send(window, previous);
  }
  const bool setTool = command == kCommandRectangularSet || command == kCommandCircularSet || command == kCommandLinearSet || command == kCommandGridSet;
  // The prompt identifier is derived from the command, 1 above it for the set tools and 5 for the
  // others, so new identifiers must keep these gaps.
  MakeCurrent(command, command + (setTool ? 1 : 5));
}

void StartElementTool(HWND window, int command) {
  SendSelect(window);
  MakeCurrent(command, command + 5);
  // Posted, so the pick mode is set after the tool has become current and this command's tail has
  // run.
  Post(window, kSnapPickElement);
}

// The first source that knows the command handles it alone. An identifier found nowhere still runs
// the tail, which asks for CurrentDesign() again instead of keeping a reference from before the
// command.
void HandleCommand(HWND window, int command, LPARAM control, int notification) {
  DesignShell& shell = Shell();
  if (IsPointTool(command)) {
    StartPointTool(window, command);
  } else if (IsElementTool(command)) {
    StartElementTool(window, command);
  } else if (const DispatcherRow* row = FindRow(command)) {
    Row r{window, shell, CurrentDesign(), command, notification, control};
    row->run(r);
  } else if (const SharedCommandRow* shared = FindSharedCommandRow(command)) {
    shared->run(window, CurrentDesign());
  }
  // The common tail of every command.
  if ((CurrentCommand() == kCommandFixEndPoint || CurrentCommand() == kCommandFreeEndPoint) &&
      GetFirstActive(CurrentDesign(), kProfileKind) == nullptr) {
    // Fixing or freeing an end point needs an active profile. Once none is left, for instance
    // after a delete, the remembered tool and its prompt return.
    MakeCurrent(shell.tool.rememberedCommand, shell.tool.rememberedCommand + 5);
  }
  SetWindowTitle(window, CurrentDesign());
  UpdateToolbarButtons(CurrentDesign());
  ReleaseCommandButton(command);
}

}  // namespace korv
