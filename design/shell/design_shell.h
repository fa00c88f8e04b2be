#pragma once
// The design program's own state: who it is, its main window, the one
// current design, the open modeless dialog (kept in the frame's
// Interaction()), the optional modules and the state of the mouse tools.
// One DesignShell exists while the program runs; its start-up builds it and
// its shutdown takes it down again.
#include <cstdint>
#include <memory>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/point.h"
#include "common/profile/dialog_place.h"
#include "platform/win/win_types.h"

namespace korv {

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
};

struct DesignShellServices;  // the installed services (design_wiring.h)

struct DesignShell {
  DesignShell();
  ~DesignShell();
  DesignShell(const DesignShell&) = delete;
  DesignShell& operator=(const DesignShell&) = delete;

  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  std::unique_ptr<DesignDatabase> design;
  DesignDataFile dataFile;  // the open design's file, held unshared

  // File commands.
  int recentIndex = 0;               // 1 to 4 while a recent-file command runs
  std::string rememberedDialogName;  // last name chosen in SAVEAS

  HWND valueWindow = nullptr;
  HWND lineButton = nullptr;
  HWND arcButton = nullptr;
  HWND orthoButton = nullptr;
  ToolState tool;

  std::unique_ptr<DesignShellServices> services;
};

// The running program's shell. Only valid between start-up and shutdown.
DesignShell& Shell();
bool ShellRunning();
// Start-up and shutdown make and drop it.
void SetShell(DesignShell* shell);

// The current design and the current command and step, as the frame keeps them.
DesignDatabase& CurrentDesign();
int CurrentCommand();
void SetCurrentCommand(int command);
int CommandStep();
void SetCommandStep(int step);

}  // namespace korv
