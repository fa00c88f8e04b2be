#include "design/shell/command_dispatch.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/annot/annot_dialogs.h"
#include "common/component/component_options_dialog.h"
#include "common/debug/debug_dialogs.h"
#include "common/edit/active_set_ops.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/text_commands.h"
#include "common/edit/value_window.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/printing.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/paths/file_dialogs.h"
#include "common/profile/profile_commands.h"
#include "common/profile/profile_dialogs.h"
#include "common/profile/spline.h"
#include "common/settings/user_options_dialog.h"
#include "common/shell/save_question.h"
#include "common/ui/about.h"
#include "common/ui/ui_modules.h"
#include "common/view/view_mapping.h"
#include "common/model/hole_sets.h"
#include "design/holes/hole_set_commands.h"
#include "design/shapes/dialogs/shape_commands.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "design/exchange/exchange_commands.h"
#include "design/shell/file_reports.h"
#include "design/shell/main_window.h"
#include "design/shell/mouse_tools.h"
#include "design/shell/view_tools.h"
#include "design/shell/window_dc.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kSanityCheckCase = 131;
constexpr int kModeListComponents = 3;

// Commands that start a point tool: the next click is snapped.
constexpr int kPointTools[] = {2150, 2200, 2250, 2300, 2350, 3050, 3150, 4050, 4060, 4062, 4064, 4066, 5050,
                               5100, 5150, 5200, 5300, 5450, 5550, 6050, 6100, 6150, 6300, 6350, 6550, 7250,
                               7300, 7350, 7590, 7800, 7850, 7900, 7930, 7940, 7950, 7960, 7970, 7980, 8410};
// Commands that start an element tool: the next click picks an element.
constexpr int kElementTools[] = {2450, 2470, 3100, 3200, 3250, 3300, 5250, 5350, 5400, 5500, 6200,
                                 6250, 6450, 6600, 7600, 7650, 7660, 8300, 8350, 8380, 8390};

bool IsIn(const int* first, const int* last, int command) { return std::find(first, last, command) != last; }
bool IsPointTool(int command) { return IsIn(std::begin(kPointTools), std::end(kPointTools), command); }
bool IsElementTool(int command) { return IsIn(std::begin(kElementTools), std::end(kElementTools), command); }
bool IsZoomCommand(int command) { return command == 500 || command == 550 || command == 835; }
bool IsPickOrKeyboardMode(int mode) { return mode == kSnapPickElement || mode == kSnapAngleReference || mode == kSnapKeyboard; }

void Post(HWND window, int command) { PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }
void Send(HWND window, int command) { SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0); }

void MakeCurrent(int command, int prompt) {
  SetCurrentCommand(command);
  SetModeCursor(command);
  ShowPrompt(static_cast<unsigned>(prompt));
}

void RunViewCommand(HWND window, int command) {
  DesignShell& shell = Shell();
  if (!CanInterruptCommand()) return;
  if (IsZoomCommand(command)) {
    if (shell.tool.buttonDown) return;
    RestoreRubberBand(0, 0);
    if (!IsZoomCommand(CurrentCommand())) shell.tool.rememberedCommand = CurrentCommand();
    // The suspended tool keeps its step; it carries on after the zoom.
    MakeCurrent(command, command + 5);
    return;
  }
  if (command == 810 && GetActiveCount(CurrentDesign()) == 0) return;
  RestoreRubberBand(0, 0);
  ApplyImmediateView(window, command);
  RestoreRubberBand(1, 0);
}

void SelectCommand(HWND window) {
  DesignShell& shell = Shell();
  ShowError(0);
  ClearIntersectPick();
  switch (CurrentCommand()) {
    case 450: {
      HideValueEditWindow(shell.valueWindow);
      AbandonDrag(window);
      break;
    }
    case 1700:
      FreePrinter(window);
      break;
    case 4072:
      if (Element* set = FirstSelectedSet(CurrentDesign())) {
        WindowDc dc(window);
        EndSetPointSelection(dc.sink(), CurrentDesign(), set);
      }
      break;
    case 8300:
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
  if (GetActiveCount(design) == 0 || Shell().tool.componentBuilding || CurrentCommand() == 2450) return;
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
  shell.tool.savedCommand = CurrentCommand();
  shell.tool.savedStep = CommandStep();
  SetCurrentCommand(kCommandActivePoint);
  if (IsPickOrKeyboardMode(Snaps().snapMode)) {
    if (IsPickOrKeyboardMode(Snaps().previousSnapMode)) Snaps().previousSnapMode = kSnapSearch;
    Send(window, kSnapSearch);
  }
  SetModeCursor(kCommandActivePoint);
  ShowPrompt(kCommandActivePoint);
}

void ActivateAllCommand(HWND window) {
  try {
    ActivateAll(CurrentDesign());
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory("to activate all");
  }
  Post(window, kCommandRefresh);
}

void SegmentToggle(HWND button, int& toggle, int notification) {
  toggle = notification != 0 ? notification : !toggle;
  if (button != nullptr) UpdateButton(button, toggle);
}

void FixEndPointStart(HWND window) {
  DesignShell& shell = Shell();
  shell.tool.rememberedCommand = CurrentCommand();
  MakeCurrent(7570, 7575);
  if (Snaps().snapMode == kSnapPickElement) Send(window, kSnapSearch);
  Element* profile = GetFirstActive(CurrentDesign(), kProfileKind);
  if (profile != nullptr && profile->profile.last != nullptr) {
    if (Element* base = profile->profile.last->pfElem.base) base->hidden = 0;
  }
}

void FreeEndPointStart(HWND window) {
  DesignShell& shell = Shell();
  DesignDatabase& design = CurrentDesign();
  Element* profile = GetFirstActive(design, kProfileKind);
  if (profile != nullptr && profile->profile.flags == 2 && profile->profile.first != nullptr &&
      profile->profile.first->pfElem.base != nullptr && profile->profile.first->pfElem.base->kind == kPointKind) {
    ReleaseProfileElement(design, profile, profile->profile.first, false);
    profile->profile.flags = 0;
    if (profile->profile.first != nullptr && profile->profile.first->pfElem.base != nullptr)
      profile->profile.first->pfElem.base->hidden = 0;
    Send(window, kCommandRefresh);
    return;
  }
  shell.tool.rememberedCommand = CurrentCommand();
  MakeCurrent(7580, 7585);
  if (Snaps().snapMode == kSnapPickElement) Send(window, kSnapSearch);
}

void OpenHelpFile(HWND window, const char* file) {
  const std::filesystem::path path = InstallFolder() / file;
  std::string error;
  if (std::filesystem::exists(path) && OpenInViewer(path, &error)) return;
  MessageBox(window, FillText(kHelpMissingText, {file}).c_str(), kDesignTitle, MB_ICONEXCLAMATION);
}

void OpenRecent(HWND window, int command) {
  DesignShell& shell = Shell();
  SendSelect(window);
  if (Hooks().QuerySaveModified(window, CurrentDesign())) {
    shell.recentIndex = command - 1300;
    OpenDesign(window, CurrentDesign());
  }
  shell.recentIndex = 0;
}

// What a command row is handed.
struct Row {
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
  WindowDc dc(r.window);
  action(dc.sink(), r.design);
}

// The commands that act at once, by identifier. Tool starts are not here:
// they start by pattern (kPointTools, kElementTools).
const DispatcherRow kRows[] = {
    {50, 50, [](Row& r) { SelectSnapMode(r.command); }},
    {100, 100, [](Row& r) { SelectSnapMode(r.command); }},
    {150, 150, [](Row& r) { SelectSnapMode(r.command); }},
    {200, 200, [](Row& r) { SelectSnapMode(r.command); }},
    {250, 250, [](Row& r) { SelectSnapMode(r.command); }},
    {300, 300, [](Row& r) { SelectSnapMode(r.command); }},
    {350, 350, [](Row& r) { SelectSnapMode(r.command); }},
    {400, 400, [](Row& r) { SelectSnapMode(r.command); }},
    {415, 415, [](Row& r) { SelectSnapMode(r.command); }},
    {425, 425, [](Row& r) { SelectSnapMode(r.command); }},
    {500, 500, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {512, 512, [](Row&) { RestoreRubberBand(0, 0); }},
    {550, 550, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {600, 600, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {650, 650, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {700, 700, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {750, 750, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {800, 800, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {810, 810, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {835, 835, [](Row& r) { RunViewCommand(r.window, r.command); }},
    {850, 850, [](Row& r) { SetOrthoMode(static_cast<int>(HIWORD(static_cast<std::uintptr_t>(r.control)))); }},
    {855, 855, [](Row&) { SetOrthoMode(0); }},
    {860, 860, [](Row&) { SetOrthoMode(1); }},
    {865, 865, [](Row&) { SetOrthoMode(2); }},
    {870, 870, [](Row&) { SetOrthoMode(3); }},
    {900, 900,
     [](Row& r) {
       SendSelect(r.window);
       ImportFile(r.window, r.design, kExchangeMacro);
       Post(r.window, kCommandRefresh);
     }},
    {1050, 1050,
     [](Row& r) {
       SendSelect(r.window);
       if (Hooks().QuerySaveModified(r.window, CurrentDesign())) NewDesign(r.window, CurrentDesign());
     }},
    {1100, 1100,
     [](Row& r) {
       SendSelect(r.window);
       if (Hooks().QuerySaveModified(r.window, CurrentDesign())) {
         r.shell.recentIndex = 0;
         OpenDesign(r.window, CurrentDesign());
       }
     }},
    {1150, 1150, [](Row& r) { SaveDesign(r.window, r.design); }},
    {1200, 1200, [](Row& r) { SaveDesignAs(r.window, r.design); }},
    {1250, 1250, [](Row& r) { PrintDesign(r.window, r.design); }},
    {1300, 1300,
     [](Row& r) {
       SendSelect(r.window);
       ExitCommand(r.window);
     }},
    {1301, 1304, [](Row& r) { OpenRecent(r.window, r.command); }},
    {1600, 1600,
     [](Row& r) {
       if (ImportFile(r.window, r.design, kExchangeGeometry) != 0) Post(r.window, 800);
     }},
    // A failed export has told the user already, and leaves no file.
    {1650, 1650, [](Row& r) { ExportDesign(r.window, r.design); }},
    {1700, 1700,
     [](Row& r) {
       RestoreRubberBand(0, 0);
       if (PrintSetup(r.window, r.design)) {
         MakeCurrent(1700, 1705);
       } else {
         RestoreRubberBand(1, 0);
       }
     }},
    {2050, 2050, [](Row& r) { SelectCommand(r.window); }},
    {2400, 2400, [](Row& r) { DeleteCommand(r.window); }},
    {2500, 2500, [](Row& r) { ActivePointCommand(r.window); }},
    {2650, 2650, [](Row& r) { ActivateAllCommand(r.window); }},
    {3356, 3356, [](Row& r) { ToggleDimensionMenu(r.window); }},
    {4068, 4068,
     [](Row& r) {
       SendSelect(r.window);
       MakeCurrent(4068, 4068);
       {
         WindowDc dc(r.window);
         CreateHoleSetCommand(r.window, dc.sink(), CurrentDesign(), kRandomSet, 0.0, 0.0);
       }
       SendSelect(r.window);
     }},
    {4070, 4070, [](Row&) { MakeCurrent(4070, 4071); }},
    {4072, 4072,
     [](Row& r) {
       Element* set = FirstSelectedSet(r.design);
       if (set == nullptr) return;
       WindowDc dc(r.window);
       StartSetPointSelection(r.window, dc.sink(), r.design, set);
       MakeCurrent(4072, 4073);
     }},
    {5600, 5600, [](Row& r) { SegmentToggle(r.shell.lineButton, r.shell.tool.lineSegments, r.notification); }},
    {6500, 6500, [](Row& r) { SegmentToggle(r.shell.arcButton, r.shell.tool.arcSegments, r.notification); }},
    {7050, 7050,
     [](Row& r) {
       SendSelect(r.window);
       MakeCurrent(7050, 7055);
       ClearActiveSet(nullptr, CurrentDesign());
       InvalidateRect(r.window, nullptr, true);
     }},
    {7100, 7100,
     [](Row& r) {
       SendSelect(r.window);
       MakeCurrent(7050, 7060);
     }},
    {7150, 7150,
     [](Row& r) {
       if (GetActiveCount(r.design) > 0) DrawingCommand(r, DissolveActiveProfiles);
       SetCurrentCommand(0);
     }},
    {7400, 7400,
     [](Row& r) {
       DrawingCommand(r, CloseActiveProfiles);
       MakeCurrent(0, 0);
     }},
    {7450, 7450, [](Row&) { MakeCurrent(7450, 7455); }},
    {7500, 7500, [](Row& r) { DrawingCommand(r, ReverseActiveProfiles); }},
    {7550, 7550, [](Row& r) { DrawingCommand(r, RetraceActiveProfiles); }},
    {7570, 7570, [](Row& r) { FixEndPointStart(r.window); }},
    {7580, 7580, [](Row& r) { FreeEndPointStart(r.window); }},
    {7700, 7700,
     [](Row& r) {
       if (Element* profile = GetFirstActive(r.design, kProfileKind)) {
         WindowDc dc(r.window);
         MakeSpline(dc.sink(), r.design, profile, 0.25);
       }
     }},
    {7750, 7750,
     [](Row& r) {
       DropDuplicateActiveGeometry(r.design);
       WindowDc dc(r.window);
       AutoProfileCommand(r.window, dc.sink(), r.design);
     }},
    {7925, 7925, [](Row& r) { RunShapeLibraryOptions(r.window); }},
    {8050, 8050,
     [](Row& r) {
       if (NewComponentCommand(r.window, r.design) != nullptr) {
         r.shell.tool.componentBuilding = true;
         Post(r.window, 8300);
       }
       SetWindowTitle(r.window, CurrentDesign());
     }},
    {8150, 8150,
     [](Row& r) {
       if (GetActiveCount(r.design) > 0) {
         WindowDc dc(r.window);
         DissolveActiveComponents(dc.sink(), r.design, false);
       }
       SetCurrentCommand(0);
     }},
    {8200, 8200,
     [](Row& r) {
       if (GetFirstActive(r.design, kComponentKind) != nullptr) {
         CopyActiveComponentName(r.design);
       } else {
         ProgramComponentChoice().name.clear();
       }
       RunComponentDialog(r.design, kListDocument, kModeSelectComponent);
     }},
    {8250, 8250, [](Row& r) { RunComponentDialog(r.design, kListDocument, kModeListComponents); }},
    {9050, 9050, [](Row& r) { DumpDatabaseCommand(r.window, r.design); }},
    {9100, 9100, [](Row& r) { TestLinesCommand(r.window, r.design); }},
    {9200, 9200, [](Row&) { TestFloatingPoint(kSanityCheckCase); }},
    {10050, 10050, [](Row& r) { OpenHelpFile(r.window, kHelpFile); }},
    {10100, 10100, [](Row& r) { OpenHelpFile(r.window, kHelpOnHelpFile); }},
    {10150, 10150, [](Row& r) { ShowAboutDialog(r.window); }},
    {13050, 13050,
     [](Row& r) {
       WindowDc dc(r.window);
       HWND window = r.window;
       AddText(r.design, dc.sink(), [window](int c, std::string& b) { return RunTextDialog(window, c, b); });
     }},
    {13100, 13100,
     [](Row& r) {
       WindowDc dc(r.window);
       HWND window = r.window;
       ChangeText(dc.sink(), r.design, [window](int c, std::string& b) { return RunTextDialog(window, c, b); });
     }},
    {13150, 13150, [](Row& r) { NameElement(r.design); }},
    {16050, 16050, [](Row& r) { ProfileOptionsCommand(r.window); }},
    {16100, 16100, [](Row& r) { ComponentOptionsCommand(r.window, r.design); }},
    {16200, 16200, [](Row& r) { RunUserOptionsDialog(r.window); }},
    {16260, 16260,
     [](Row& r) {
       ToggleToolbar(r.window);
       Send(r.window, kCommandRefresh);
     }},
    {16270, 16270, [](Row& r) { ToggleTooltips(r.window); }},
    {16300, 16300, [](Row& r) { DimensionOptionsCommand(r.window, r.design); }},
    {16350, 16350, [](Row& r) { ImportOptionsCommand(r.window); }},
};

const DispatcherRow* FindRow(int command) {
  for (const DispatcherRow& row : kRows) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

}  // namespace

void SendSelect(HWND window) { Send(window, kCommandSelect); }

bool HasDispatcherRow(int command) {
  return IsPointTool(command) || IsElementTool(command) || FindRow(command) != nullptr;
}

void StartPointTool(HWND window, int command) {
  SendSelect(window);
  if (IsPickOrKeyboardMode(Snaps().snapMode)) {
    int previous = Snaps().previousSnapMode;
    if (IsPickOrKeyboardMode(previous)) previous = kSnapSearch;
    Send(window, previous);
  }
  const bool setTool = command == 4060 || command == 4062 || command == 4064 || command == 4066;
  MakeCurrent(command, command + (setTool ? 1 : 5));
}

void StartElementTool(HWND window, int command) {
  SendSelect(window);
  MakeCurrent(command, command + 5);
  Post(window, kSnapPickElement);
}

void HandleCommand(HWND window, int command, LPARAM control, int notification) {
  DesignShell& shell = Shell();
  if (IsPointTool(command)) {
    StartPointTool(window, command);
  } else if (IsElementTool(command)) {
    StartElementTool(window, command);
  } else if (const DispatcherRow* row = FindRow(command)) {
    Row r{window, shell, CurrentDesign(), command, notification, control};
    row->run(r);
  }
  // The common tail of every command.
  if ((CurrentCommand() == 7570 || CurrentCommand() == 7580) &&
      GetFirstActive(CurrentDesign(), kProfileKind) == nullptr) {
    MakeCurrent(shell.tool.rememberedCommand, shell.tool.rememberedCommand + 5);
  }
  SetWindowTitle(window, CurrentDesign());
  UpdateToolbarButtons(CurrentDesign());
  ReleaseCommandButton(command);
}

}  // namespace korv
