#include "design/shell/design_wiring.h"

#include "common/annot/frame_services.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/value_entry.h"
#include "common/edit/window_frame.h"
#include "common/filemgr/component_dialog.h"
#include "common/filemgr/window_file_manager.h"
#include "common/frame/window/frame_state.h"
#include "common/holes/hole_set.h"
#include "common/frame/window/settings_windows.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/paths/file_dialogs.h"
#include "common/program/cad_program.h"
#include "common/program/cad_program_hooks.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/shell/save_question.h"
#include "common/view/view_mapping.h"
#include "design/macro/macro_template_dialog.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

class BoxMessages : public MessageSink {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return MessageBox(Shell().mainWindow, text.c_str(), caption.c_str(), style);
  }
};

class DesignFrameHooks : public FrameHooks {
 public:
  int QuerySaveModified(HWND window, DesignDatabase& document) override {
    DesignShell& shell = Shell();
    SaveQuestion question{kDesignTitle, [](HWND w, DesignDatabase& d) { return SaveDesign(w, d); },
                          [&shell] { shell.dataFile.Close(); }};
    return korv::QuerySaveModified(window, document, question);
  }
  bool NewComponentWaiting() override { return Shell().tool.componentBuilding; }
  bool RunDimensionEntry(int command, double& value, bool& relative) override {
    const int result = RunValueEntryDialog(Shell().mainWindow, command);
    if (result == 0) return false;
    value = GetValueEntryState().currentValue;
    relative = result < 0;
    return true;
  }
};

// The design program generates a regular hole set's holes from its
// parameters (the drilling extensions); the model's default only resets
// the set's extents.
class DesignProgramHooks : public CadProgramHooks {
 public:
  void GenerateSetHoles(DesignDatabase& design, Element* set) override { korv::GenerateSetHoles(design, set); }
};

}  // namespace

struct DesignShellServices {
  ProgramContext context;
  DesignProgramHooks hooks;
  BoxMessages messages;
  StatusWindowSink status;
  PartFileContext partFiles;
  DesignFrameHooks frameHooks;
  WindowFileManagerServices fileManager;
  std::unique_ptr<WindowFrameServices> frame;
  WindowSnapServices snap;
  MacroTemplateDialog macroTemplate;
  // Last: it goes first, putting back what it installed while the services
  // above still exist.
  std::unique_ptr<CadProgram> program;
};

// Defined here, where the services are complete.
DesignShell::DesignShell() = default;
DesignShell::~DesignShell() = default;

void InstallModelServices(DesignShell& shell) {
  auto services = std::make_unique<DesignShellServices>();
  services->context.messages = &services->messages;
  services->context.hooks = &services->hooks;
  services->context.status = &services->status;
  CadServices startUp;
  startUp.messages = &services->messages;
  startUp.status = &services->status;
  startUp.hooks = &services->hooks;
  startUp.frameHooks = &services->frameHooks;
  startUp.fileManager = &services->fileManager;
  startUp.settingsUi = WindowSettingsUi();
  services->program = std::make_unique<CadProgram>(startUp);
  shell.services = std::move(services);
}

void ConfigureModelServices(DesignShell& shell) {
  DesignShellServices& s = *shell.services;
  const Configuration& configuration = ProgramConfiguration();
  s.context.activeEntities = configuration.site.ActiveEntities;
  s.partFiles.rootDir = configuration.system.NestRootDir;
  s.partFiles.programTitle = kDesignTitle;
  s.partFiles.zoomToWindow = [](const ViewWindow& view) {
    Point low{view.left, view.bottom};
    Point high{view.right, view.top};
    ZoomToWindow(low, high);
  };
  Interaction().programTitle = kDesignTitle;
}

void InstallWindowServices(DesignShell& shell) {
  DesignShellServices& s = *shell.services;
  s.frame = std::make_unique<WindowFrameServices>(shell.mainWindow);
  CadServices window;
  window.frame = s.frame.get();
  window.snap = &s.snap;
  s.program->InstallWindowServices(window);
  s.fileManager.SetMainWindow(shell.mainWindow);
  Interaction().mainWindow = shell.mainWindow;
  MacroImport().templateAsker = &s.macroTemplate;
  FileDialogs().mainWindow = shell.mainWindow;
  FileDialogs().programTitle = kDesignTitle;
}

void UninstallDesignServices(DesignShell& shell) {
  if (!shell.services) return;
  // The program's state and everything installed into it go together.
  shell.services->program.reset();
  shell.services.reset();
}

void ConnectValueWindow(DesignShell& shell) {
  WindowFrameServices& frame = *shell.services->frame;
  const UserSettings& user = ProgramConfiguration().user;
  frame.SetValueWindow(shell.valueWindow);
  frame.SetGravityPixels(user.GravityField);
  ApplyUserSettings(frame.settings, user);
  UiResources().mouseCaptured = &shell.tool.buttonDown;
}

ProgramContext& DesignProgramContext() { return Shell().services->context; }
PartFileContext& PartFiles() { return Shell().services->partFiles; }

void ReplaceCurrentDesign(std::unique_ptr<DesignDatabase> design) {
  DesignShell& shell = Shell();
  std::unique_ptr<DesignDatabase> old = std::move(shell.design);
  shell.design = std::move(design);
  Interaction().document = shell.design.get();
  if (old) DestroyDesign(*old);
}

}  // namespace korv
