#include "nest/shell/command_dispatch.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/annot/annot_dialogs.h"
#include "common/component/component_options_dialog.h"
#include "common/debug/debug_dialogs.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/text_commands.h"
#include "common/edit/value_window.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/printing.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/paths/file_dialogs.h"
#include "common/settings/settings.h"
#include "common/settings/user_options_dialog.h"
#include "common/shell/save_question.h"
#include "common/ui/about.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_commands.h"
#include "common/view/view_mapping.h"
#include "nest/edit/add_component.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/main_window.h"
#include "nest/shell/nest_wiring.h"
#include "nest/shell/nest_resources.h"
#include "nest/shell/nest_drag.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/window_dc.h"
#include "platform/process/process.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kSelect = 2050;
constexpr int kRefresh = 750;
constexpr int kDrag = 450;
constexpr int kReorder = 15050;
constexpr int kEditGroupPath = 1930;
constexpr int kSanityCheckCase = 131;
constexpr int kIncrementalCheck = 1;
constexpr int kFullCheck = 0;
constexpr const char kAddComponentPrompt[] = "Drag element to required position (SPACE to add boundary)";

// Commands whose work another part installs in NestWork().commands.
constexpr int kServed[] = {111,   1500,  1560,  1900,  1910,  1920,  1930,  1990,  7550,  8500,
                           13200, 14050, 14200, 15040, 15050, 15100, 15110, 15200, 15300, 15350,
                           15400, 15450, 15500, 15550, 15600, 16150, 16250};

bool IsZoomCommand(int command) { return command == 500 || command == 550 || command == 835; }
bool IsPickOrKeyboardMode(int mode) {
  return mode == kSnapPickElement || mode == kSnapAngleReference || mode == kSnapKeyboard;
}

void Post(HWND window, int command) { PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }
void Send(HWND window, int command) { SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }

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
  if (alwaysSearch || IsPickOrKeyboardMode(previous)) previous = kSnapSearch;
  Send(window, previous);
}

// The other part's work for the command, when it is installed.
void Served(HWND window, DesignDatabase& document, int command) {
  const auto& commands = NestWork().commands;
  if (auto it = commands.find(command); it != commands.end() && it->second) it->second(window, document, command);
}

// First screening: archived elements leave the selection; second: the
// start marker too. Returns whether anything is left.
bool Screen(HWND window, DesignDatabase& document, bool both) {
  WindowDc dc(window);
  DeselectArchived(dc.sink(), document);
  if (both) DeselectStartEntity(dc.sink(), document);
  return GetActiveCount(document) > 0;
}

void Redraw(HWND window) { Send(window, kRefresh); }

long ClearanceCheck(HWND owner, DesignDatabase& document, int mode) {
  return NestWork().runAutoClearanceCheck ? NestWork().runAutoClearanceCheck(owner, document, mode) : 0;
}

void Renumber(DesignDatabase& document) {
  if (NestWork().renumberNest) NestWork().renumberNest(document);
}

void RunViewCommand(HWND window, int command) {
  NestShell& shell = NestProgram();
  if (!CanInterruptCommand()) return;
  if (IsZoomCommand(command)) {
    if (shell.tool.buttonDown) return;
    RestoreRubberBand(0, 0);
    if (!IsZoomCommand(CurrentNestCommand())) shell.tool.rememberedCommand = CurrentNestCommand();
    SetCurrentNestCommand(command);
    SetModeCursor(command);
    ShowStatusText(command == 835 ? "Indicate first point" : "Indicate first corner of zoom area");
    return;
  }
  DesignDatabase& document = CurrentDocument();
  if (command == 810 && GetActiveCount(document) == 0) return;
  if (command == kCommandRealSize && OpenNestHeader() == nullptr) return;
  RestoreRubberBand(0, 0);
  if (command == kCommandRealSize) {
    const Element* header = OpenNestHeader();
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
  RepaintDrawingArea(window);
  RestoreRubberBand(1, 0);
}

void SnapCommand(int mode) { SelectSnapMode(mode); }

void OrthoCommand(HWND window, int mode) {
  SetOrthoMode(mode);
  // A drag in progress follows the new constraint at once.
  if (CurrentNestCommand() == kDrag && NestDraggedElement() != nullptr && NestDraggedElement()->kind != kIcmKind) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    WindowDc dc(window);
    NestMoveDragImage(dc.sink(), cursor.x, cursor.y);
  }
  SetModeCursor(CurrentNestCommand());
}

void OpenHelpFile(HWND window, const char* file) {
  const std::filesystem::path path = InstallFolder() / file;
  std::string error;
  if (std::filesystem::exists(path) && OpenInViewer(path, &error)) return;
  MessageBox(window, FillText(kNestHelpMissingText, {file}).c_str(), kNestTitle, MB_ICONEXCLAMATION);
}

void NewCommand(HWND window) {
  CancelNestingCommand(window);
  if (Hooks().QuerySaveModified(window, CurrentDocument())) {
    NestProgramContext().nextCuttingOrder = 1;
    NewNest(window, CurrentDocument());
  }
  EnableNestMenus(window, OpenNestHeader());
}

void OpenCommand(HWND window, int recentIndex) {
  CancelNestingCommand(window);
  if (Hooks().QuerySaveModified(window, CurrentDocument())) {
    NestProgram().recentIndex = recentIndex;
    NestProgramContext().nextCuttingOrder = 1;
    OpenNest(window, CurrentDocument());
    NestProgram().recentIndex = 0;
  }
  EnableNestMenus(window, OpenNestHeader());
}

void PostProcessCommand(HWND window, DesignDatabase& document) {
  Element* header = OpenNestHeader();
  if (header == nullptr) return;
  const long tooClose = ClearanceCheck(window, document, kFullCheck);
  if (tooClose > 0) {
    const std::string text = FormatC(kTooCloseText, tooClose, ProgramConfiguration().user.Nest.Clearance);
    if (MessageBox(window, text.c_str(), kTooCloseCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  SetCurrentNestCommand(1400);
  const int done = NestWork().postProcessNest ? NestWork().postProcessNest(window, document, header) : 0;
  NestProgram().printCancelled = done == 0;
  Post(window, kSelect);
}

void AddComponentRow(HWND window, DesignDatabase& document) {
  NestShell& shell = NestProgram();
  ClearActiveSet(nullptr, document);
  Element* placed = AddComponentCommand(window, document);
  if (placed == nullptr) return;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  const Point at = ScreenToWorld(PixelPoint{cursor.x, cursor.y});
  placed->nestElem.position = at;
  shell.tool.placed = placed;
  shell.tool.rememberedCommand = 0;
  SetCurrentNestCommand(kDrag);
  WindowDc dc(window);
  dc.sink()->DrawElement(document, *placed, kPenByState);
  NestStartDrag(dc.sink(), document, placed, at, cursor.x, cursor.y);
  ShowStatusText(kAddComponentPrompt);
}

void DeleteCommand(HWND window, DesignDatabase& document) {
  if (!Screen(window, document, false) || CurrentNestCommand() == kDrag) return;
  if (MessageBox(window, kConfirmNestDeleteText, kConfirmNestDeleteCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  {
    WindowDc dc(window);
    DeleteActiveSet(dc.sink(), document);
  }
  MarkInstanceChains(document, true);
  Renumber(document);
  ClearanceCheck(window, document, kIncrementalCheck);
  Redraw(window);
}

void ActivePointRow(HWND window) {
  NestShell& shell = NestProgram();
  shell.tool.savedFeedback = IsRubberBandShown();
  RestoreRubberBand(0, 0);
  shell.tool.savedCommand = CurrentNestCommand();
  shell.tool.savedStep = NestCommandStep();
  SetCurrentNestCommand(2500);
  RestoreUsableSnap(window, true);
  SetModeCursor(2500);
  ShowPrompt(2500);
}

void PickTool(HWND window, int command) { StartPickCommand(window, command); }

// Send Select, make the command current with its prompt, the element pick
// mode after it.
void EntityTool(HWND window, int command) {
  Send(window, kSelect);
  Post(window, kSnapPickElement);
  MakeCurrent(command, command + 5);
}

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
  CheckMenuItem(GetMenu(window), 9250, MF_BYCOMMAND | (shell.showBounces ? MF_CHECKED : MF_UNCHECKED));
}

// What a command row is handed.
struct Row {
  HWND window;
  NestShell& shell;
  DesignDatabase& document;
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

const DispatcherRow kRows[] = {
    {50, 50, [](Row& r) { SnapCommand(r.command); }},
    {100, 100, [](Row& r) { SnapCommand(r.command); }},
    {150, 150, [](Row& r) { SnapCommand(r.command); }},
    {200, 200, [](Row& r) { SnapCommand(r.command); }},
    {250, 250, [](Row& r) { SnapCommand(r.command); }},
    {300, 300, [](Row& r) { SnapCommand(r.command); }},
    {350, 350, [](Row& r) { SnapCommand(r.command); }},
    {400, 400, [](Row& r) { SnapCommand(r.command); }},
    {415, 415, [](Row& r) { SnapCommand(r.command); }},
    {425, 425, [](Row& r) { SnapCommand(r.command); }},
    {110, 110, [](Row& r) { MarkedTool(r.window, 110, 115, false); }},
    {111, 111, [](Row& r) { Served(r.window, r.document, r.command); }},
    {500, 500, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {512, 512, [](Row&) { RestoreRubberBand(1, 0); }},
    {550, 550, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {600, 600, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {650, 650, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {700, 700, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {750, 750, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {800, 800, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {810, 810, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {835, 835, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {850, 850,
     [](Row& r) { OrthoCommand(r.window, OrthoModeForCommand(850, static_cast<int>(HIWORD(r.control)))); }},
    {855, 855, [](Row& r) { OrthoCommand(r.window, 0); }},
    {860, 860, [](Row& r) { OrthoCommand(r.window, 1); }},
    {865, 865, [](Row& r) { OrthoCommand(r.window, 2); }},
    {870, 870, [](Row& r) { OrthoCommand(r.window, 3); }},
    {1050, 1050, [](Row& r) { NewCommand(r.window); }},
    {1100, 1100, [](Row& r) { OpenCommand(r.window, 0); }},
    {1150, 1150,
     [](Row& r) {
       CancelNestingCommand(r.window);
       SaveNest(r.window, r.document);
     }},
    {1200, 1200,
     [](Row& r) {
       CancelNestingCommand(r.window);
       SaveNestAs(r.window, r.document);
     }},
    {1250, 1250, [](Row& r) { PrintNest(r.window, r.document); }},
    {1300, 1300, [](Row& r) { ExitCommand(r.window); }},
    {1301, 1304, [](Row& r) { OpenCommand(r.window, r.command - 1300); }},
    {1400, 1400, [](Row& r) { PostProcessCommand(r.window, r.document); }},
    {1500, 1500, [](Row& r) { Served(r.window, r.document, r.command); }},
    {1550, 1550, [](Row& r) { PlateSizeCommand(r.window, r.document); }},
    {1560, 1560, [](Row& r) { Served(r.window, r.document, r.command); }},
    {1700, 1700,
     [](Row& r) {
       Redraw(r.window);
       RestoreRubberBand(0, 0);
       if (PrintSetup(r.window, r.document)) {
         MakeCurrent(1700, 1705);
       } else {
         RestoreRubberBand(1, 0);
       }
     }},
    {1900, 1900, [](Row& r) { Served(r.window, r.document, r.command); }},
    {1910, 1910,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {1920, 1920,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {1930, 1930, [](Row& r) { Served(r.window, r.document, r.command); }},
    {1990, 1990,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Send(r.window, kSelect);
       Redraw(r.window);
     }},
    {2050, 2050, [](Row& r) { CancelNestingCommand(r.window); }},
    {2150, 2150, [](Row& r) { if (Screen(r.window, r.document, true)) PickTool(r.window, r.command); }},
    {2200, 2200, [](Row& r) { if (Screen(r.window, r.document, true)) PickTool(r.window, r.command); }},
    {2250, 2250, [](Row& r) { if (Screen(r.window, r.document, true)) PickTool(r.window, r.command); }},
    {2300, 2300, [](Row& r) { if (Screen(r.window, r.document, true)) PickTool(r.window, r.command); }},
    {2350, 2350, [](Row& r) { if (Screen(r.window, r.document, false)) PickTool(r.window, r.command); }},
    {2400, 2400, [](Row& r) { DeleteCommand(r.window, r.document); }},
    {2500, 2500, [](Row& r) { ActivePointRow(r.window); }},
    {2600, 2600, [](Row& r) { AddComponentRow(r.window, r.document); }},
    {2700, 2700,
     [](Row& r) {
       Send(r.window, kSelect);
       MakeCurrent(2700, 2705);
     }},
    {3050, 3050, [](Row& r) { PickTool(r.window, r.command); }},
    {3100, 3100, [](Row& r) { EntityTool(r.window, r.command); }},
    {3150, 3150,
     [](Row& r) {
       Send(r.window, kSelect);
       RestoreUsableSnap(r.window, false);
       MakeCurrent(3150, 3155);
     }},
    {3200, 3200, [](Row& r) { EntityTool(r.window, r.command); }},
    {3250, 3250, [](Row& r) { EntityTool(r.window, r.command); }},
    {3300, 3300, [](Row& r) { EntityTool(r.window, r.command); }},
    {3356, 3356, [](Row& r) { ToggleDimensionMenu(r.window); }},
    {7550, 7550,
     [](Row& r) {
       if (CurrentNestCommand() == kEditGroupPath || CurrentNestCommand() == kReorder)
         Served(r.window, r.document, r.command);
     }},
    {8500, 8500, [](Row& r) { Served(r.window, r.document, r.command); }},
    {9050, 9050, [](Row& r) { DumpDatabaseCommand(r.window, r.document); }},
    {9200, 9200, [](Row&) { TestFloatingPoint(kSanityCheckCase); }},
    {9250, 9250, [](Row& r) { ToggleBounces(r.window); }},
    {10050, 10050, [](Row& r) { OpenHelpFile(r.window, kNestHelpFile); }},
    {10100, 10100, [](Row& r) { OpenHelpFile(r.window, kNestHelpOnHelpFile); }},
    {10150, 10150, [](Row& r) { ShowAboutDialog(r.window); }},
    {13050, 13050,
     [](Row& r) {
       WindowDc dc(r.window);
       HWND window = r.window;
       AddText(r.document, dc.sink(), [window](int c, std::string& b) { return RunTextDialog(window, c, b); });
     }},
    {13100, 13100,
     [](Row& r) {
       WindowDc dc(r.window);
       HWND window = r.window;
       ChangeText(dc.sink(), r.document, [window](int c, std::string& b) { return RunTextDialog(window, c, b); });
     }},
    {13150, 13150, [](Row& r) { NameElement(r.document); }},
    {13200, 13200, [](Row& r) { Served(r.window, r.document, r.command); }},
    {14050, 14050, [](Row& r) { if (Screen(r.window, r.document, true)) Served(r.window, r.document, r.command); }},
    {14200, 14200,
     [](Row& r) {
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {15040, 15040,
     [](Row& r) {
       if (MessageBox(r.window, GetResString(kClearPathQuestion), kNestTitle, MB_OKCANCEL) != IDOK) return;
       Served(r.window, r.document, r.command);
       Redraw(r.window);
     }},
    {15050, 15050,
     [](Row& r) {
       MarkedTool(r.window, kReorder, 0, true);
       Served(r.window, r.document, r.command);
       ShowStatusText(kSelectFirstComponent);
     }},
    {15060, 15060, [](Row& r) { MarkedTool(r.window, 15060, 15065, false); }},
    {15070, 15070, [](Row& r) { MarkedTool(r.window, 15070, 15075, false); }},
    {15100, 15100,
     [](Row& r) {
       if (CurrentNestCommand() != kReorder) return;
       Served(r.window, r.document, r.command);
       ShowStatusText(kNestReordered);
       MakeCurrent(0, 0);
       Redraw(r.window);
     }},
    {15110, 15110,
     [](Row& r) {
       if (CurrentNestCommand() == kReorder) Served(r.window, r.document, r.command);
     }},
    {15150, 15150, [](Row& r) { MarkedTool(r.window, 15150, 15155, true); }},
    {15200, 15200,
     [](Row& r) {
       if (!Screen(r.window, r.document, false)) return;
       if (MessageBox(r.window, GetResString(kResetLeadInQuestion), kNestTitle, MB_OKCANCEL) != IDOK) return;
       Served(r.window, r.document, r.command);
     }},
    {15300, 15300, [](Row& r) { if (Screen(r.window, r.document, true)) Served(r.window, r.document, r.command); }},
    {15350, 15350, [](Row& r) { if (Screen(r.window, r.document, false)) Served(r.window, r.document, r.command); }},
    {15400, 15400, [](Row& r) { Served(r.window, r.document, r.command); }},
    {15450, 15450, [](Row& r) { Served(r.window, r.document, r.command); }},
    {15500, 15500, [](Row& r) { if (Screen(r.window, r.document, false)) Served(r.window, r.document, r.command); }},
    {15550, 15550, [](Row& r) { if (GetActiveCount(r.document) > 0) Served(r.window, r.document, r.command); }},
    {15600, 15600, [](Row& r) { Served(r.window, r.document, r.command); }},
    {16100, 16100, [](Row& r) { if (OpenNestHeader() != nullptr) ComponentOptionsCommand(r.window, r.document); }},
    {16150, 16150, [](Row& r) { Served(r.window, r.document, r.command); }},
    {16200, 16200, [](Row& r) { RunUserOptionsDialog(r.window); }},
    {16250, 16250, [](Row& r) { Served(r.window, r.document, r.command); }},
    {16260, 16260,
     [](Row& r) {
       ToggleToolbar(r.window);
       Redraw(r.window);
     }},
    {16270, 16270, [](Row& r) { ToggleTooltips(r.window); }},
    {16300, 16300, [](Row& r) { DimensionOptionsCommand(r.window, r.document); }},
};

const DispatcherRow* FindRow(int command) {
  for (const DispatcherRow& row : kRows) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

}  // namespace

bool HasNestDispatcherRow(int command) { return FindRow(command) != nullptr; }

bool IsServedByOtherPart(int command) {
  return std::find(std::begin(kServed), std::end(kServed), command) != std::end(kServed);
}

void CancelNestingCommand(HWND window) {
  NestShell& shell = NestProgram();
  ShowError(0);
  switch (CurrentNestCommand()) {
    case 1700:
      FreePrinter(window);
      break;
    case 110:
    case kReorder:
      Served(window, CurrentDocument(), -CurrentNestCommand());
      if (CurrentNestCommand() == kReorder) Post(window, kRefresh);
      break;
    case kDrag:
    case 14050: {
      HideValueEditWindow(shell.valueWindow);
      WindowDc dc(window);
      if (NestDraggedElement() != nullptr) NestCancelDrag(dc.sink(), CurrentDocument());
      shell.tool.placed = nullptr;
      shell.tool.nestDrag = false;
      break;
    }
    default:
      break;
  }
  RestoreRubberBand(0, 1);
  EraseRubberBand(window);
  shell.tool.zoomBand = false;
  shell.tool.pending = nullptr;
  SetNestCommandStep(0);
  SetCurrentNestCommand(0);
  SetModeCursor(0);
  ShowPrompt(0);
}

void StartPickCommand(HWND window, int command) {
  Send(window, kSelect);
  RestoreUsableSnap(window, false);
  MakeCurrent(command, command + 5);
}

void HandleNestingCommand(HWND window, int command, LPARAM control, int notification) {
  NestShell& shell = NestProgram();
  if (const DispatcherRow* row = FindRow(command)) {
    Row r{window, shell, CurrentDocument(), command, notification, control};
    row->run(r);
  }
  // The common tail of every command.
  SetNestWindowTitle(window, CurrentDocument());
  UpdateToolbarButtons(CurrentDocument());
  ReleaseCommandButton(command);
}

}  // namespace korv
