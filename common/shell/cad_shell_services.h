#pragma once
// The services both CAD programs install the same way, and the one place
// each program's wiring goes through: the program's state and composition
// root with the shared sinks, the cutting sequence and the program's own
// services; what the configuration gives them; the frame and snap services
// and the dialogs' owner once the main window exists; the value window; and
// the replacement of the document. Every value given to the program state is
// held by a guard that puts it back when the services go.
#include <memory>

#include "common/composition/cad_program.h"
#include "common/edit/window_frame.h"
#include "common/files/part_files.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/model/design_database.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/shell/cad_shell.h"
#include "common/shell/shell_guards.h"

namespace korv {

class WindowFileManagerServices;

// A program's own service objects (its hooks, its answers to the frame,
// its file manager, ...), kept as long as the shared ones.
class CadProgramServices {
 public:
  virtual ~CadProgramServices() = default;
  virtual WindowFileManagerServices& FileManager() = 0;
  // Gives the program state what the program adds, once that state is current.
  virtual void Install(ShellGuards& /*guards*/) {}
};

// Message boxes owned by the shell's main window.
class ShellMessages : public MessageSink {
 public:
  explicit ShellMessages(CadShell& shell) : shell_(shell) {}
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;

 private:
  CadShell& shell_;
};

// The shell's answers to the frame that do not depend on the program: the
// Dimension Entry dialog, owned by the main window.
class CadFrameHooks : public FrameHooks {
 public:
  bool RunDimensionEntry(int command, double& value, bool& relative) override;
};

struct CadShellServices {
  explicit CadShellServices(CadShell& shell) : messages(shell) {}

  ProgramContext context;  // every document of the run is built with it
  ShellMessages messages;
  StatusWindowSink status;
  PartFileContext partFiles;
  CuttingSequenceServices sequence;
  WindowSnapServices snap;
  std::unique_ptr<WindowFrameServices> frame;
  std::unique_ptr<CadProgramServices> own;
  // Installs everything above; goes before it, putting back what it installed.
  std::unique_ptr<CadProgram> program;
  // The values given to the program state; put back first, while it exists.
  ShellGuards guards;
};

// The first step of a start-up: the program's own services, then its state,
// made current, with the composition root, and the shell made the running
// one, so that everything after lands in this program's state.
void InstallShellServices(CadShell& shell);
// Once the configuration is read: what the services take from it.
void ConfigureShellServices(CadShell& shell);
// While the main window is made (its WM_CREATE): the window becomes the
// shell's, the frame and snap services, the file manager's and the file
// dialogs' owner are installed, and the status bar is made.
void AttachMainWindow(CadShell& shell, HWND window);
// The program's state and everything installed into it go together.
void UninstallShellServices(CadShell& shell);
// Makes the drag's value window on the status bar, hidden, and hands it
// and the mouse settings to the frame's services.
void CreateValueWindow(CadShell& shell);

// The running shell's program context and part-file context.
ProgramContext& ShellProgramContext();
PartFileContext& ShellPartFiles();

// Makes `document` the shell's current one, destroying the one it replaces.
void ReplaceDocument(CadShell& shell, std::unique_ptr<DesignDatabase> document);

}  // namespace korv
