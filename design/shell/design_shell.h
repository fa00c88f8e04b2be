#pragma once
// The design program's own state: the shared CAD shell (its main window,
// the one current design) with the open design's file and the state of the
// mouse tools. One DesignShell exists while the program runs; its start-up
// makes it the running shell and its shutdown takes it down again.
#include <cstdint>
#include <memory>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/point.h"
#include "common/profile/dialog_place.h"
#include "common/shell/cad_shell.h"
#include "platform/win/win_types.h"

namespace korv {

struct PartFileContext;
struct ProgramContext;

inline constexpr const char kDesignClassName[] = "Harbisol";
inline constexpr const char kDesignTitle[] = "Design";
inline constexpr const char kUntitledName[] = "<UNTITLED>";

// The RADIUS dialog's remembered choices.
struct RadiusDialogState {
  int choice = 117;  // 117 radius, 118 diameter
  double shown = 10.0;
  double accepted = 0.0;  // the radius the last OK gave
  DialogPlace place;
};

// What the mouse tools keep between clicks.
struct ToolState {
  int rememberedCommand = 0;
  int savedCommand = 0;  // interrupted by Active point
  int savedStep = 0;
  bool componentBuilding = false;
  int lineSegments = 1;  // the Line/Segment toggle
  int arcSegments = 1;   // the Arc/Segment toggle
  Point a{}, b{}, c{}, d{};
  Element* element1 = nullptr;
  Element* element2 = nullptr;
  Point windowSelectStart{};
  bool zoomBand = false;
  Element* pressed = nullptr;
  Point pressPoint{};
  int pressX = 0;  // the press in pixels
  int pressY = 0;
  std::uint32_t pressTime = 0;
  bool buttonDown = false;
  double rememberedRadius = 10.0;
  double typedValue = 0.0;
  RadiusDialogState radiusDialog;
  // What the last click of a tool did, shown on the status line in place
  // of the step's prompt until the next click.
  std::string clickNote;
};

// The design program's shell: the shared CAD shell with the open
// design's file, the status line's Line and Arc buttons and the tools'
// state. Its wiring (design_wiring.cpp) answers the shared start-up.
struct DesignShell : CadShell {
  DesignDataFile dataFile;  // the open design's file, held unshared

  HWND lineButton = nullptr;
  HWND arcButton = nullptr;
  ToolState tool;

  CadShellIdentity Identity() const override;
  std::unique_ptr<CadProgramServices> MakeOwnServices(CadServices& startUp) override;
  void Configure(CadShellServices& services) override;
  bool& ToolbarSetting(UserSettings& user) const override;
  const RecentFileList& RecentFiles(const UserSettings& user) const override;
  void OpenCommandLine(const std::string& commandLine) override;
  void ShowDocument(HWND window) override;
  void CloseDocumentFile() override;
  bool& MouseButtonDown() override { return tool.buttonDown; }
};

// The running program's shell. Only valid between start-up and shutdown.
DesignShell& Shell();

// The current design and the current command and step, as the frame keeps them.
DesignDatabase& CurrentDesign();
int CurrentCommand();
void SetCurrentCommand(int command);
int CommandStep();
void SetCommandStep(int step);

// The program context every design of this run is built with, and the
// part-file context its design files are read and written through.
ProgramContext& DesignProgramContext();
PartFileContext& PartFiles();

}  // namespace korv
