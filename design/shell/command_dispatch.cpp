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
#include "platform/win/button.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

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
    MakeCurrent(command, command + 5);
    SetCommandStep(0);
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
  Post(window, kCommandRefreshDisplay);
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
    Send(window, kCommandRefreshDisplay);
    return;
  }
  shell.tool.rememberedCommand = CurrentCommand();
  MakeCurrent(7580, 7585);
  if (Snaps().snapMode == kSnapPickElement) Send(window, kSnapSearch);
}

void ToggleToolbarCommand(HWND window) {
  ToggleToolbar(window);
  Send(window, kCommandRefreshDisplay);
}

void OpenHelpFile(HWND window, const char* file) {
  const std::filesystem::path path = InstallFolder() / file;
  std::string error;
  if (std::filesystem::exists(path) && OpenInViewer(path, &error)) return;
  MessageBox(window, FillText(kHelpMissingText, {file}).c_str(), kDesignTitle, MB_ICONEXCLAMATION);
}

int TextDialog(HWND window, int command, std::string& buffer) { return RunTextDialog(window, command, buffer); }

void OpenRecent(HWND window, int command) {
  DesignShell& shell = Shell();
  SendSelect(window);
  if (Hooks().QuerySaveModified(window, CurrentDesign())) {
    shell.recentIndex = command - 1300;
    OpenDesign(window, CurrentDesign());
  }
  shell.recentIndex = 0;
}

// The commands that act at once (everything that is not a tool start).
bool RunImmediateCommand(HWND window, int command, int notification, LPARAM control) {
  DesignShell& shell = Shell();
  DesignDatabase& design = CurrentDesign();
  switch (command) {
    case 50: case 100: case 150: case 200: case 250: case 300: case 350: case 400: case 415: case 425:
      SelectSnapMode(command);
      return true;
    case 500: case 550: case 600: case 650: case 700: case 750: case 800: case 810: case 835:
      RunViewCommand(window, command);
      return true;
    case 850:
      SetOrthoMode(static_cast<int>(HIWORD(static_cast<std::uintptr_t>(control))));
      return true;
    case 855: case 860: case 865: case 870:
      SetOrthoMode((command - 855) / 5);
      return true;
    case 512:
      RestoreRubberBand(0, 0);
      return true;
    case 1050:
      SendSelect(window);
      if (Hooks().QuerySaveModified(window, design)) NewDesign(window, design);
      return true;
    case 1100:
      SendSelect(window);
      if (Hooks().QuerySaveModified(window, design)) {
        shell.recentIndex = 0;
        OpenDesign(window, design);
      }
      return true;
    case 1150:
      SaveDesign(window, design);
      return true;
    case 1200:
      SaveDesignAs(window, design);
      return true;
    case 1250:
      PrintDesign(window, design);
      return true;
    case 1300:
      SendSelect(window);
      ExitCommand(window);
      return true;
    case 1301: case 1302: case 1303: case 1304:
      OpenRecent(window, command);
      return true;
    case 900:
      SendSelect(window);
      ImportFile(window, design, kExchangeMacro);
      Post(window, kCommandRefreshDisplay);
      return true;
    case 1600:
      if (ImportFile(window, design, kExchangeGeometry) != 0) Post(window, 800);
      return true;
    case 1650:
      // A failed export has told the user already, and leaves no file.
      ExportDesign(window, design);
      return true;
    case 1700:
      RestoreRubberBand(0, 0);
      if (PrintSetup(window, design)) {
        MakeCurrent(1700, 1705);
      } else {
        RestoreRubberBand(1, 0);
      }
      return true;
    case 2050:
      SelectCommand(window);
      return true;
    case 2400:
      DeleteCommand(window);
      return true;
    case 2500:
      ActivePointCommand(window);
      return true;
    case 2650:
      ActivateAllCommand(window);
      return true;
    case 3356:
      ToggleDimensionMenu(window);
      return true;
    case 5600:
      SegmentToggle(shell.lineButton, shell.tool.lineSegments, notification);
      return true;
    case 6500:
      SegmentToggle(shell.arcButton, shell.tool.arcSegments, notification);
      return true;
    case 7050:
      SendSelect(window);
      MakeCurrent(7050, 7055);
      ClearActiveSet(nullptr, design);
      InvalidateRect(window, nullptr, true);
      return true;
    case 7100:
      SendSelect(window);
      MakeCurrent(7050, 7060);
      return true;
    case 7150:
      if (GetActiveCount(design) > 0) {
        WindowDc dc(window);
        DissolveActiveProfiles(dc.sink(), design);
      }
      SetCurrentCommand(0);
      return true;
    case 7400: {
      WindowDc dc(window);
      CloseActiveProfiles(dc.sink(), design);
      MakeCurrent(0, 0);
      return true;
    }
    case 7450:
      MakeCurrent(7450, 7455);
      return true;
    case 7500: {
      WindowDc dc(window);
      ReverseActiveProfiles(dc.sink(), design);
      return true;
    }
    case 7550: {
      WindowDc dc(window);
      RetraceActiveProfiles(dc.sink(), design);
      return true;
    }
    case 7570:
      FixEndPointStart(window);
      return true;
    case 7580:
      FreeEndPointStart(window);
      return true;
    case 7700:
      if (Element* profile = GetFirstActive(design, kProfileKind)) {
        WindowDc dc(window);
        MakeSpline(dc.sink(), design, profile, 0.25);
      }
      return true;
    case 7750: {
      DropDuplicateActiveGeometry(design);
      WindowDc dc(window);
      AutoProfileCommand(window, dc.sink(), design);
      return true;
    }
    case 8050:
      if (NewComponentCommand(window, design) != nullptr) {
        shell.tool.componentBuilding = true;
        Post(window, 8300);
      }
      SetWindowTitle(window, design);
      return true;
    case 8150:
      if (GetActiveCount(design) > 0) {
        WindowDc dc(window);
        DissolveActiveComponents(dc.sink(), design, false);
      }
      SetCurrentCommand(0);
      return true;
    case 8200:
      if (GetFirstActive(design, kComponentKind) != nullptr) {
        CopyActiveComponentName(design);
      } else {
        ProgramComponentChoice().name.clear();
      }
      RunComponentDialog(design, kListDocument, kModeSelectComponent);
      return true;
    case 8250:
      RunComponentDialog(design, kListDocument, 3);
      return true;
    case 9050:
      DumpDatabaseCommand(window, design);
      return true;
    case 9100:
      TestLinesCommand(window, design);
      return true;
    case 9200:
      TestFloatingPoint(131);
      return true;
    case 10050:
      OpenHelpFile(window, kHelpFile);
      return true;
    case 10100:
      OpenHelpFile(window, kHelpOnHelpFile);
      return true;
    case 10150:
      ShowAboutDialog(window);
      return true;
    case 13050: {
      WindowDc dc(window);
      AddText(design, dc.sink(), [window](int c, std::string& b) { return TextDialog(window, c, b); });
      return true;
    }
    case 13100: {
      WindowDc dc(window);
      ChangeText(dc.sink(), design, [window](int c, std::string& b) { return TextDialog(window, c, b); });
      return true;
    }
    case 13150:
      NameElement(design);
      return true;
    case 16050:
      ProfileOptionsCommand(window);
      return true;
    case 16100:
      ComponentOptionsCommand(window, design);
      return true;
    case 16200:
      RunUserOptionsDialog(window);
      return true;
    case 16260:
      ToggleToolbarCommand(window);
      return true;
    case 16270:
      ToggleTooltips(window);
      return true;
    case 16300:
      DimensionOptionsCommand(window, design);
      return true;
    case 16350:
      ImportOptionsCommand(window);
      return true;
    default:
      return false;
  }
}

}  // namespace

void SendSelect(HWND window) { Send(window, kCommandSelectElements); }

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
  } else {
    RunImmediateCommand(window, command, notification, control);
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
