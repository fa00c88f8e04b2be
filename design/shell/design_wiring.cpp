// The design program's wiring: what it adds to the shared CAD shell's
// services (its hooks, its answers to the frame, its file manager, the
// macro template dialog and the shape library's hooks) and the facts the
// shared start-up takes from it, as the DesignShell members that answer the
// shared start-up (except OpenCommandLine, which is with the start-up in
// startup.cpp). It is the program's composition root: nothing includes it,
// and what it installs is declared in headers of the parts it includes.
#include "common/composition/cad_program_hooks.h"
#include "common/filemgr/window_file_manager.h"
#include "common/files/part_files.h"
#include "common/holes/hole_set.h"
#include "common/settings/settings.h"
#include "common/shell/cad_shell_services.h"
#include "common/shell/save_question.h"
#include "design/macro/gtl_macro.h"
#include "design/macro/macro_template_dialog.h"
#include "design/shapes/dialogs/shape_dialogs.h"
#include "design/shell/design_resources.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "design/shell/main_window.h"
#include "design/shell/startup.h"
#include "platform/win/window.h"

namespace korv {

namespace {

class DesignFrameHooks : public CadFrameHooks {
 public:
  int QuerySaveModified(HWND window, DesignDatabase& document) override {
    DesignShell& shell = Shell();
    SaveQuestion question{kDesignTitle, [](HWND w, DesignDatabase& d) { return SaveDesign(w, d); },
                          [&shell] { shell.dataFile.Close(); }};
    return korv::QuerySaveModified(window, document, question);
  }
  bool NewComponentWaiting() override { return Shell().tool.componentBuilding; }
};

// The design program generates a regular hole set's holes from its
// parameters (the drilling extensions); the model's default only resets
// the set's extents.
class DesignProgramHooks : public CadProgramHooks {
 public:
  void GenerateSetHoles(DesignDatabase& design, Element* set) override { korv::GenerateSetHoles(design, set); }
};

class DesignOwnServices : public CadProgramServices {
 public:
  WindowFileManagerServices& FileManager() override { return fileManager; }
  void Install(ShellGuards& guards) override {
    guards.Value(MacroImport().templateAsker, &macroTemplate);
    guards.Value(ShapeHooks(), ShapeLibraryHooks());
  }

  DesignProgramHooks hooks;
  DesignFrameHooks frameHooks;
  WindowFileManagerServices fileManager;
  MacroTemplateDialog macroTemplate;
};

}  // namespace

CadShellIdentity DesignShell::Identity() const {
  CadShellIdentity identity;
  identity.className = kDesignClassName;
  identity.mainProcedure = MainWndProc;
  identity.programTitle = kDesignTitle;
  identity.windowCaption = kDesignTitle;
  identity.host = UiHost::Design;
  identity.resources = &DesignResourceTable();
  identity.thickPen = 2;
  identity.thinPen = 1;
  identity.creationFailureStyle = MB_ICONEXCLAMATION;
  identity.debugMenuPosition = kDebugMenuPosition;
  return identity;
}

std::unique_ptr<CadProgramServices> DesignShell::MakeOwnServices(CadServices& startUp) {
  auto own = std::make_unique<DesignOwnServices>();
  startUp.hooks = &own->hooks;
  startUp.frameHooks = &own->frameHooks;
  startUp.fileManager = &own->fileManager;
  return own;
}

void DesignShell::Configure(CadShellServices&) {}

bool& DesignShell::ToolbarSetting(UserSettings& user) const { return user.Toolbar.Harbisol; }

const RecentFileList& DesignShell::RecentFiles(const UserSettings& user) const { return user.RecentDesignFiles; }

void DesignShell::ShowDocument(HWND window) { SetWindowTitle(window, CurrentDesign()); }

void DesignShell::CloseDocumentFile() { dataFile.Close(); }

}  // namespace korv
