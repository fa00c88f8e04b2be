#pragma once
// The nesting program's own state: the shared CAD shell (its main window,
// the one document, which holds the open nest, if any) with the New Nest
// dialog's remembered choices and the state of the mouse and keyboard
// tools. One NestShell exists while the program runs; its start-up makes it
// the running shell and its shutdown takes it down again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/point.h"
#include "common/shell/cad_shell.h"
#include "nest/shell/nest_services.h"
#include "platform/win/win_types.h"

namespace korv {

struct PartFileContext;
struct ProgramContext;

inline constexpr const char kNestClassName[] = "Vendrake";
inline constexpr const char kNestTitle[] = "Nest";
inline constexpr const char kNestUntitledName[] = "<UNTITLED>";

// The New Nest dialog's results, kept between its runs.
struct NewNestChoice {
  double plateX = 0.0;
  double plateY = 0.0;
  std::int32_t material = 0;
  int vertical = 0;    // 250 Top or 251 Bottom
  int horizontal = 0;  // 198 Left or 199 Right
};

// What the mouse and keyboard tools keep between messages.
struct NestToolState {
  int rememberedCommand = 0;  // interrupted by a zoom
  int savedCommand = 0;       // interrupted by Active point
  int savedStep = 0;
  bool buttonDown = false;
  int savedFeedback = 0;
  Element* pending = nullptr;  // pressed in Select, not yet dragged
  Point pressPoint{};
  int pressX = 0;
  int pressY = 0;
  std::uint32_t pressTime = 0;
  Point windowCorner{};
  bool zoomBand = false;
  bool nestDrag = false;
  Element* placed = nullptr;  // just added, being dragged to its place
  Element* editingMove = nullptr;
  char keyboardCharacter = 0;
};

// The nesting program's shell: the shared CAD shell with the New Nest
// dialog's memory, the tools' state, the choices its dialogs keep and the
// work of the other parts its commands call. Its wiring (nest_wiring.cpp)
// answers the shared start-up and fills `work`.
struct NestShell : CadShell {
  NewNestChoice newNest;
  DesignDatabase* newNestDocument = nullptr;  // the document NEWNEST works on while it runs
  bool postProcessingFailed = false;  // the last post-processing run failed
  bool showBounces = false;          // the slide tool's bounce display
  int transformAngle = 0;            // the Transform Nest dialog's choice
  bool transformMirror = false;

  NestToolState tool;
  NestServices work;

  // Called once the model's services are installed, before the first
  // document: a test's stand-ins for the work of other parts.
  std::function<void(NestServices&)> extraServices;

  CadShellIdentity Identity() const override;
  std::unique_ptr<CadProgramServices> MakeOwnServices(CadServices& startUp) override;
  void Configure(CadShellServices& services) override;
  bool& ToolbarSetting(UserSettings& user) const override;
  const RecentFileList& RecentFiles(const UserSettings& user) const override;
  void AdjustMenus(HWND window) override;
  void OpenCommandLine(const std::string& commandLine) override;
  void ShowDocument(HWND window) override;
  void CloseDocumentFile() override;
  bool& MouseButtonDown() override { return tool.buttonDown; }
};

// The running program's shell. Only valid between start-up and shutdown.
NestShell& NestProgram();

// The program's document and its open nest (none when no nest is open).
DesignDatabase& CurrentDocument();
Element* OpenNestHeader();
// The current command and step, as the frame keeps them.
int CurrentNestCommand();
void SetCurrentNestCommand(int command);
int NestCommandStep();
void SetNestCommandStep(int step);

// The program context every document of this run is built with, and the
// part-file context its nests, groups and components are read through.
ProgramContext& NestProgramContext();
PartFileContext& NestPartFiles();

}  // namespace korv
