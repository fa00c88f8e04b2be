#pragma once
// What a CAD program's shell is, whichever program it is: who the program
// is (its window class, titles, resources and settings), its main window,
// its one document, the file commands' memory, the status line's value
// window and ortho button, and the services it installed. The design and
// nesting programs derive their shells from CadShell and add their own
// tool state and handlers; the shared start-up (cad_startup.h), main-window
// message cracking (cad_main_window.h) and wiring (cad_shell_services.h)
// work on the CadShell.
//
// The running shell is a member of the program state: start-up makes it
// current together with the program's state, and it goes with that state.
#include <memory>
#include <string>

#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/win_types.h"

namespace korv {

class CadProgramServices;
class WindowFileManagerServices;
struct CadServices;
struct CadShellServices;
struct ResourceTable;

// A CAD program's fixed facts, as its start-up and shutdown use them.
struct CadShellIdentity {
  const char* className = "";      // the main window's class; also its menu's name
  WNDPROC mainProcedure = nullptr;
  const char* programTitle = "";   // captions of its boxes, its file dialogs and part files
  const char* windowCaption = "";  // the main window's caption until a document names it
  UiHost host = UiHost::Design;
  const ResourceTable* resources = nullptr;
  int thickPen = 1;  // the drawing pens' widths
  int thinPen = 1;
  unsigned creationFailureStyle = 0;  // the box when the main window cannot be made
  int debugMenuPosition = 0;          // the Debug popup, taken away unless configured
};

class CadShell {
 public:
  CadShell();
  virtual ~CadShell();
  CadShell(const CadShell&) = delete;
  CadShell& operator=(const CadShell&) = delete;

  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  std::unique_ptr<DesignDatabase> document;

  // File commands.
  int recentIndex = 0;               // 1 to 4 while a recent-file command runs
  std::string rememberedDialogName;  // the last name chosen in SAVEAS

  HWND valueWindow = nullptr;
  HWND orthoButton = nullptr;

  std::unique_ptr<CadShellServices> services;

  // What the program adds to the shared start-up, loop and shutdown.
  virtual CadShellIdentity Identity() const = 0;
  // The program's own services, made first: its hooks, its answers to the
  // frame and its file manager go into `startUp`.
  virtual std::unique_ptr<CadProgramServices> MakeOwnServices(CadServices& startUp) = 0;
  // Once the configuration is read: what the program's services take from it.
  virtual void Configure(CadShellServices& services) = 0;
  // The user setting that keeps whether the toolbar is shown.
  virtual bool& ToolbarSetting(UserSettings& user) const = 0;
  virtual const RecentFileList& RecentFiles(const UserSettings& user) const = 0;
  // The menus that depend on the configuration, after the Debug popup.
  virtual void AdjustMenus(HWND /*window*/) {}
  // Opens a document named on the command line, if one is.
  virtual void OpenCommandLine(const std::string& commandLine) = 0;
  // The title (and what else follows the document) once start-up is done.
  virtual void ShowDocument(HWND window) = 0;
  // Closes the file the open document holds, at shutdown.
  virtual void CloseDocumentFile() = 0;
  // Whether a mouse button is held in the drawing (the value window's
  // capture test).
  virtual bool& MouseButtonDown() = 0;
};

// The running program's shell; only valid between start-up and shutdown,
// while its program state is current.
CadShell& RunningCadShell();
bool CadShellRunning();

}  // namespace korv
