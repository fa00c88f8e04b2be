#include "nest/shell/startup.h"

#include "common/frame/window/frame_state.h"
#include "common/frame/window/toolbar.h"
#include "common/settings/data_file.h"
#include "common/settings/settings.h"
#include "common/settings/string_list.h"
#include "common/settings/user_settings.h"
#include "common/shell/window_classes.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/main_window.h"
#include "nest/shell/nest_path.h"
#include "nest/shell/nest_resources.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_wiring.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "resources/kelvane/command_ids.h"

namespace korv {

namespace {

constexpr unsigned kWindowCreationFailed = 50260;

MainWindowClass NestMainClass() { return {kNestClassName, NestMainWndProc, kNestTitle}; }

// A nest named on the command line, read from the configured data tree.
// The production drive and directory become the split ones; a nest that
// cannot be read is released again, so nothing can overwrite its file
// with a partial nest.
void OpenCommandLineNest(NestShell& shell, const std::string& commandLine) {
  const std::string path = NestCommandLineFile(commandLine);
  if (path.empty()) return;
  UserSettings& user = ProgramConfiguration().user;
  std::string name;
  if (!SplitNestPath(path, user.CurrentProdDrive, user.CurrentProdDir, name)) return;
  DesignDatabase& document = CurrentDocument();
  Element* header = CreateNestHeader(document);
  header->drive = user.CurrentProdDrive;
  header->directory = user.CurrentProdDir;
  header->name = name;
  const int read = NestWork().readNestFile ? NestWork().readNestFile(nullptr, document, header) : 0;
  if (read == 0) {
    ReleaseNestHeader(document);
    ResetDesign(document);
    return;
  }
  FinishNestRead(shell.mainWindow, document, header);
  document.modified = 0;
}

// The modeless dialog first, then the accelerators, then the tooltip
// tracker; what is left is translated and dispatched.
void ProcessMessage(NestShell& shell, MSG& msg) {
  HWND modeless = Interaction().activeModelessDialog;
  if (modeless != nullptr && IsDialogMessage(modeless, &msg)) return;
  if (TranslateAccelerator(shell.mainWindow, UiResources().accelerators, &msg)) return;
  TrackTooltip(msg);
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

}  // namespace

int InitApplication(NestShell& shell, HINSTANCE instance, const std::string& commandLine, int show) {
  SetNestProgram(&shell);
  InstallModelServices(shell);
  UiResources().host = UiHost::Nesting;
  SetProgramResourceTable(&NestResourceTable());
  ReadConfiguration();
  ConfigureModelServices(shell);
  ToolbarShown() = ProgramConfiguration().user.Toolbar.Vendrake;
  if (shell.extraServices) shell.extraServices(NestWork());
  LoadUiResources(1, 1);
  shell.instance = instance;
  if (!RegisterWindowClasses(instance, NestMainClass())) {
    FreeUiResources();
    UninstallNestServices(shell);
    SetNestProgram(nullptr);
    return 0;
  }
  shell.document = std::make_unique<DesignDatabase>();
  ConstructDesign(*shell.document, &NestProgramContext());
  Interaction().document = shell.document.get();

  HWND window = CreateWindowEx(0, kNestClassName, "", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               instance, nullptr);
  if (window == nullptr) {
    MessageBox(nullptr, GetResString(kWindowCreationFailed), nullptr, MB_ICONEXCLAMATION | MB_TASKMODAL);
    Interaction().document = nullptr;
    DestroyDesign(*shell.document);
    shell.document.reset();
    FreeUiResources();
    UnregisterWindowClasses(instance, NestMainClass());
    UninstallNestServices(shell);
    SetNestProgram(nullptr);
    return 0;
  }
  (void)show;
  ShowWindow(window, SW_SHOWMAXIMIZED);
  if (ProgramConfiguration().system.Debug == 0) {
    DeleteMenu(GetMenu(window), kDebugPopup, MF_BYPOSITION);
    DrawMenuBar(window);
  }
  if (!ProgramConfiguration().system.SkeletonCutting) {
    DeleteMenu(GetMenu(window), kCommandSkeleton, MF_BYCOMMAND);
    DrawMenuBar(window);
  }
  LoadProgramModules(window, UiHost::Nesting);
  UpdateRecentFileMenu(window, ProgramConfiguration().user.RecentNestFiles);
  OpenCommandLineNest(shell, commandLine);
  SetNestWindowTitle(window, CurrentDocument());
  EnableNestMenus(window, OpenNestHeader());
  return 1;
}

int RunMessageLoop(NestShell& shell) {
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) ProcessMessage(shell, msg);
  return static_cast<int>(msg.wParam);
}

int RunPendingMessages(NestShell& shell) {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
    ProcessMessage(shell, msg);
  }
  return -1;
}

void ExitApplication(NestShell& shell) {
  FreeUiResources();
  if (NestWork().closeNestFile) NestWork().closeNestFile();
  FreeProgramModules(UiHost::Nesting);
  UnregisterWindowClasses(shell.instance, NestMainClass());
  if (shell.document) {
    Interaction().document = nullptr;
    DestroyDesign(*shell.document);
    shell.document.reset();
  }
  CloseDataFile();
  ProgramConfiguration().user.Toolbar.Vendrake = ToolbarShown();
  WriteConfiguration();
  FreeFileNameLists();
  Interaction() = InteractionState{};
  UninstallNestServices(shell);
  SetNestProgram(nullptr);
}

int NestMain(const std::string& commandLine) {
  NestShell shell;
  if (!InitApplication(shell, GetModuleHandle(nullptr), commandLine, SW_SHOWMAXIMIZED)) return 0;
  const int code = RunMessageLoop(shell);
  ExitApplication(shell);
  return code;
}

}  // namespace korv
