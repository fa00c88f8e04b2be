/*
 * Builds, connects and takes down the services that a running CAD shell relies on.
 * InstallShellServices comes first, because the later steps dereference shell.services;
 * CreateValueWindow in turn needs the frame and status bar made by AttachMainWindow. Values placed
 * in the program state mostly go through the guards, which restore them when
 * UninstallShellServices drops the bundle. The accessors reach the same bundle through the running
 * shell's pointer, held in the program state.
 */
#include "common/shell/cad_shell_services.h"

#include "common/edit/edit_dialogs.h"
#include "common/edit/value_entry.h"
#include "common/edit/value_window.h"
#include "common/filemgr/window_file_manager.h"
#include "common/frame/window/settings_windows.h"
#include "common/paths/file_dialogs.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// A null pointer means that no shell is running; RunningCadShell does not test for it, so callers
// that may run outside that time ask CadShellRunning first.
struct RunningShell {
  CadShell* shell = nullptr;
};

}  // namespace

CadShell::CadShell() = default;
// Defined here, where CadShellServices is a complete type, because the unique_ptr member in the
// shell's header sees only a forward declaration and could not delete it there.
CadShell::~CadShell() = default;

CadShell& RunningCadShell() { return *ProgramMember<RunningShell>().shell; }
bool CadShellRunning() { return ProgramMember<RunningShell>().shell != nullptr; }

// The owner is read at each call, so a box shown before AttachMainWindow has set the window simply
// has no owner.
int ShellMessages::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return MessageBox(shell_.mainWindow, text.c_str(), caption.c_str(), style);
}

bool CadFrameHooks::RunDimensionEntry(int command, double& value, bool& relative) {
  const int result = RunValueEntryDialog(RunningCadShell().mainWindow, command);
  // Zero leaves value and relative untouched. Otherwise the sign carries the kind of entry: a
  // negative result means relative, a positive one absolute, and the number itself comes from the
  // entry state.
  if (result == 0) return false;
  value = GetValueEntryState().currentValue;
  relative = result < 0;
  return true;
}

void InstallShellServices(CadShell& shell) {
  auto services = std::make_unique<CadShellServices>(shell);
  CadServices startUp;
  // MakeOwnServices fills startUp, so it has to run before the hooks are copied out of it and
  // before CadProgram is built from it.
  services->own = shell.MakeOwnServices(startUp);
  services->context.messages = &services->messages;
  services->context.hooks = startUp.hooks;
  services->context.status = &services->status;
  startUp.messages = &services->messages;
  startUp.status = &services->status;
  startUp.sequence = &services->sequence;
  startUp.settingsUi = WindowSettingsUi();
  services->program = std::make_unique<CadProgram>(startUp);
  ShellGuards& guards = services->guards;
  guards.Value(ProgramMember<RunningShell>().shell, &shell);
  guards.Value(UiResources().host, shell.Identity().host);
  services->own->Install(guards);
  // Stored last: while Install runs, shell.services is not yet set, so ShellProgramContext and
  // ShellPartFiles cannot be used from there.
  shell.services = std::move(services);
}

void ConfigureShellServices(CadShell& shell) {
  CadShellServices& s = *shell.services;
  const Configuration& configuration = ProgramConfiguration();
  const char* title = shell.Identity().programTitle;
  s.context.activeEntities = configuration.site.ActiveEntities;
  s.partFiles.rootDir = configuration.system.NestRootDir;
  s.partFiles.programTitle = title;
  s.partFiles.zoomToWindow = [](const ViewWindow& view) {
    // The view's edges become two opposite corners: left and bottom give the low point, right and
    // top the high one.
    Point low{view.left, view.bottom};
    Point high{view.right, view.top};
    ZoomToWindow(low, high);
  };
  s.guards.Value(Interaction().programTitle, title);
  shell.Configure(s);
}

void AttachMainWindow(CadShell& shell, HWND window) {
  shell.mainWindow = window;
  CadShellServices& s = *shell.services;
  s.frame = std::make_unique<WindowFrameServices>(shell.mainWindow);
  // The editing code asks the frame which program it serves.
  s.frame->settings.nestingProgram = shell.Identity().host == UiHost::Nesting;
  s.frame->settings.programTitle = shell.Identity().programTitle;
  CadServices windowServices;
  windowServices.frame = s.frame.get();
  windowServices.snap = &s.snap;
  s.program->InstallWindowServices(windowServices);
  s.own->FileManager().SetMainWindow(shell.mainWindow);
  s.guards.Value(Interaction().mainWindow, shell.mainWindow);
  s.guards.Value(FileDialogs().mainWindow, shell.mainWindow);
  s.guards.Value(FileDialogs().programTitle, shell.Identity().programTitle);
  CreateStatusBar(window);
}

void UninstallShellServices(CadShell& shell) {
  // The guards go first, while the state they put values back into exists;
  // then the state with everything installed into it; then the services.
  shell.services.reset();
}

void CreateValueWindow(CadShell& shell) {
  shell.valueWindow = CreateValueEditWindow(StatusWindow());
  // A failed creation is tolerated: only the hiding is skipped, and the frame is then handed a
  // null window.
  if (shell.valueWindow) ShowWindow(shell.valueWindow, SW_HIDE);
  CadShellServices& s = *shell.services;
  WindowFrameServices& frame = *s.frame;
  const UserSettings& user = ProgramConfiguration().user;
  frame.SetValueWindow(shell.valueWindow);
  frame.SetGravityPixels(user.GravityField);
  ApplyUserSettings(frame.settings, user);
  // The address of the shell's own flag is installed, not its present value, so later changes are
  // seen. The referenced bool must outlive the guards.
  s.guards.Value(UiResources().mouseCaptured, &shell.MouseButtonDown());
}

ProgramContext& ShellProgramContext() { return RunningCadShell().services->context; }
PartFileContext& ShellPartFiles() { return RunningCadShell().services->partFiles; }

void ReplaceDocument(CadShell& shell, std::unique_ptr<DesignDatabase> document) {
  std::unique_ptr<DesignDatabase> old = std::move(shell.document);
  shell.document = std::move(document);
  // The shared pointer is switched before the old design is destroyed, so it never points at a
  // dead document. Passing null leaves the shell without one.
  Interaction().document = shell.document.get();
  if (old) DestroyDesign(*old);
}

}  // namespace korv
