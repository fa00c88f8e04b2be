#include "common/shell/cad_startup.h"

#include "common/frame/window/frame_state.h"
#include "common/frame/window/toolbar.h"
#include "common/settings/data_file.h"
#include "common/settings/settings.h"
#include "common/settings/string_list.h"
#include "common/shell/cad_shell_services.h"
#include "common/shell/window_classes.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr unsigned kWindowCreationFailed = 50260;

MainWindowClass MainClass(const CadShell& shell) {
  const CadShellIdentity id = shell.Identity();
  return {id.className, id.mainProcedure, id.programTitle};
}

void DropDocument(CadShell& shell) {
  if (!shell.document) return;
  Interaction().document = nullptr;
  DestroyDesign(*shell.document);
  shell.document.reset();
}

// What start-up made before the main window, released when that window
// cannot be made.
void AbandonStartUp(CadShell& shell) {
  DropDocument(shell);
  FreeUiResources();
  UnregisterWindowClasses(shell.instance, MainClass(shell));
  UninstallShellServices(shell);
}

HWND CreateMainWindow(const CadShell& shell) {
  const CadShellIdentity id = shell.Identity();
  return CreateWindowEx(0, id.className, id.windowCaption, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, shell.instance,
                        nullptr);
}

// The modeless dialog first, then the accelerators, then the tooltip
// tracker; what is left is translated and dispatched.
void ProcessMessage(CadShell& shell, MSG& msg) {
  HWND modeless = Interaction().activeModelessDialog;
  if (modeless != nullptr && IsDialogMessage(modeless, &msg)) return;
  if (TranslateAccelerator(shell.mainWindow, UiResources().accelerators, &msg)) return;
  TrackTooltip(msg);
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

}  // namespace

int InitApplication(CadShell& shell, HINSTANCE instance, const std::string& commandLine) {
  const CadShellIdentity id = shell.Identity();
  shell.instance = instance;
  InstallShellServices(shell);
  SetProgramResourceTable(id.resources);
  ReadConfiguration();
  ConfigureShellServices(shell);
  ToolbarShown() = shell.ToolbarSetting(ProgramConfiguration().user);
  LoadUiResources(id.thickPen, id.thinPen);
  if (!RegisterWindowClasses(instance, MainClass(shell))) {
    FreeUiResources();
    UninstallShellServices(shell);
    return 0;
  }
  shell.document = std::make_unique<DesignDatabase>();
  ConstructDesign(*shell.document, &shell.services->context);
  Interaction().document = shell.document.get();

  HWND window = CreateMainWindow(shell);
  if (window == nullptr) {
    MessageBox(nullptr, GetResString(kWindowCreationFailed), nullptr, id.creationFailureStyle);
    AbandonStartUp(shell);
    return 0;
  }
  ShowWindow(window, SW_SHOWMAXIMIZED);
  if (!ProgramConfiguration().system.Debug) DeleteMenu(GetMenu(window), id.debugMenuPosition, MF_BYPOSITION);
  shell.AdjustMenus(window);
  DrawMenuBar(window);

  LoadProgramModules(window, id.host);
  UpdateRecentFileMenu(window, shell.RecentFiles(ProgramConfiguration().user));
  shell.OpenCommandLine(commandLine);
  shell.ShowDocument(window);
  return 1;
}

int RunMessageLoop(CadShell& shell) {
  EndOfStartUp();
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) ProcessMessage(shell, msg);
  return static_cast<int>(msg.wParam);
}

int RunPendingMessages(CadShell& shell) {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
    ProcessMessage(shell, msg);
  }
  return -1;
}

void ExitApplication(CadShell& shell) {
  shell.CloseDocumentFile();
  FreeProgramModules(shell.Identity().host);
  FreeUiResources();
  UnregisterWindowClasses(shell.instance, MainClass(shell));
  DropDocument(shell);
  CloseDataFile();
  FreeFileNameLists();
  shell.ToolbarSetting(ProgramConfiguration().user) = ToolbarShown();
  WriteConfiguration();
  Interaction() = InteractionState{};
  UninstallShellServices(shell);
}

int RunCadProgram(CadShell& shell, const std::string& commandLine) {
  if (!InitApplication(shell, GetModuleHandle(nullptr), commandLine)) return 0;
  const int code = RunMessageLoop(shell);
  ExitApplication(shell);
  return code;
}

}  // namespace korv
