#include "design/shell/startup.h"

#include <algorithm>
#include <cctype>

#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/toolbar.h"
#include "common/paths/data_paths.h"
#include "common/settings/data_file.h"
#include "common/settings/settings.h"
#include "common/settings/string_list.h"
#include "common/settings/user_settings.h"
#include "common/shell/window_classes.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "design/shapes/dialogs/shape_dialogs.h"
#include "design/shell/design_resources.h"
#include "design/shell/design_wiring.h"
#include "design/shell/document_commands.h"
#include "design/shell/main_window.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "resources/kelvane/command_ids.h"

namespace korv {

namespace {

constexpr unsigned kWindowCreationFailed = 50260;

MainWindowClass DesignMainClass() { return {kDesignClassName, MainWndProc, kDesignTitle}; }

void OpenCommandLineDesign(DesignShell& shell, const std::string& commandLine) {
  const std::string path = DesignCommandLineFile(commandLine);
  if (path.empty()) return;
  std::string drive;
  std::string directory;
  std::string name;
  if (!SplitDesignPath(path, drive, directory, name)) return;
  if (!LoadDesignAsCurrent(shell.mainWindow, drive, directory, name)) return;
  DesignDatabase& design = CurrentDesign();
  ZoomToWindow(design.lowerLeft, design.upperRight);
  PostMessage(shell.mainWindow, WM_COMMAND, kCommandRefresh, 0);
  UserSettings& user = ProgramConfiguration().user;
  AddRecentFile(user.RecentDesignFiles, design.drive, design.directory, design.name);
  UpdateRecentFileMenu(shell.mainWindow, user.RecentDesignFiles);
}

}  // namespace

std::string DesignCommandLineFile(const std::string& commandLine) {
  if (commandLine.empty() || commandLine.size() >= kCommandLineLimit) return {};
  std::string lowered = commandLine;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lowered.find(".des") == std::string::npos) return {};
  return lowered;
}

int InitApplication(DesignShell& shell, HINSTANCE instance, const std::string& commandLine, int show) {
  SetShell(&shell);
  // The program's own state, fresh for the run, with its services.
  InstallModelServices(shell);
  UiResources().host = UiHost::Design;
  shell.instance = instance;
  SetProgramResourceTable(&DesignResourceTable());
  ReadConfiguration();
  ConfigureModelServices(shell);
  ToolbarShown() = ProgramConfiguration().user.Toolbar.Harbisol;

  if (!RegisterWindowClasses(instance, DesignMainClass())) {
    UninstallDesignServices(shell);
    SetShell(nullptr);
    return 0;
  }
  shell.design = std::make_unique<DesignDatabase>();
  ConstructDesign(*shell.design, &DesignProgramContext());
  Interaction().document = shell.design.get();
  LoadUiResources(2, 1);
  InstallShapeLibraryHooks();

  HWND window = CreateWindowEx(0, kDesignClassName, kDesignTitle,
                               WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    MessageBox(nullptr, GetResString(kWindowCreationFailed), nullptr, MB_ICONEXCLAMATION);
    // The program ends at once; what start-up made so far goes with it.
    Interaction().document = nullptr;
    DestroyDesign(*shell.design);
    shell.design.reset();
    FreeUiResources();
    UnregisterWindowClasses(instance, DesignMainClass());
    UninstallDesignServices(shell);
    SetShell(nullptr);
    return 0;
  }
  (void)show;
  ShowWindow(window, SW_SHOWMAXIMIZED);

  if (!ProgramConfiguration().system.Debug) DeleteMenu(GetMenu(window), kDebugMenuPosition, MF_BYPOSITION);
  DrawMenuBar(window);

  LoadProgramModules(window, UiHost::Design);
  UpdateRecentFileMenu(window, ProgramConfiguration().user.RecentDesignFiles);
  OpenCommandLineDesign(shell, commandLine);
  SetWindowTitle(window, CurrentDesign());
  return 1;
}

namespace {

// The modeless dialog first, then the accelerators, then the tooltip
// tracker; what is left is translated and dispatched.
void ProcessMessage(DesignShell& shell, MSG& msg) {
  HWND modeless = Interaction().activeModelessDialog;
  if (modeless != nullptr && IsDialogMessage(modeless, &msg)) return;
  if (TranslateAccelerator(shell.mainWindow, UiResources().accelerators, &msg)) return;
  TrackTooltip(msg);
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

}  // namespace

int RunMessageLoop(DesignShell& shell) {
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) ProcessMessage(shell, msg);
  return static_cast<int>(msg.wParam);
}

int RunPendingMessages(DesignShell& shell) {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
    ProcessMessage(shell, msg);
  }
  return -1;
}

void ExitApplication(DesignShell& shell) {
  FreeFileNameLists();
  shell.dataFile.Close();
  CloseDataFile();
  FreeProgramModules(UiHost::Design);
  FreeUiResources();
  UnregisterWindowClasses(shell.instance, DesignMainClass());
  if (shell.design) {
    Interaction().document = nullptr;
    DestroyDesign(*shell.design);
    shell.design.reset();
  }
  ProgramConfiguration().user.Toolbar.Harbisol = ToolbarShown();
  WriteConfiguration();
  Interaction() = InteractionState{};
  UninstallDesignServices(shell);
  SetShell(nullptr);
}

int DesignMain(const std::string& commandLine) {
  DesignShell shell;
  if (!InitApplication(shell, GetModuleHandle(nullptr), commandLine, SW_SHOWMAXIMIZED)) return 0;
  const int code = RunMessageLoop(shell);
  ExitApplication(shell);
  return code;
}

}  // namespace korv
