#pragma once
// The program-wide state the frame's windows read: the main window, the
// current document, the running command and its step (owned by the shell,
// mirrored here as the shell sets them), the program's title, and the few
// answers only the program shells can give.
#include <string>

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "platform/win/win_types.h"

namespace korv {

// The answers only a program shell gives. The slots without a body are
// filled by both CAD programs; `FillBusy` answers for the design program,
// which has no fill command, and `NewComponentWaiting` for the nesting
// program, which builds no components.
class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  // "Save Modified Data?": 0 when the user cancelled, else nonzero.
  virtual int QuerySaveModified(HWND window, DesignDatabase& document) = 0;
  // The Dimension Entry dialog of the horizontal and vertical line
  // commands (the construction value entry): false on Cancel.
  virtual bool RunDimensionEntry(int command, double& value, bool& relative) = 0;
  // The nesting program's fill command is busy (the design program: never).
  virtual bool FillBusy() { return false; }
  // A new component waits for its major profile (design program).
  virtual bool NewComponentWaiting() { return false; }
};

// The answers of a frame that runs without a program shell (the frame's
// own tests): nothing to save, no value entered.
class StandInFrameHooks : public FrameHooks {
 public:
  int QuerySaveModified(HWND /*window*/, DesignDatabase& /*document*/) override { return 1; }
  bool RunDimensionEntry(int /*command*/, double& /*value*/, bool& /*relative*/) override { return false; }
};

struct InteractionState {
  HWND mainWindow = nullptr;
  DesignDatabase* document = nullptr;
  std::string programTitle = "Design";
  int currentCommand = 0;
  int commandStep = 0;
  FrameHooks* hooks = nullptr;
  // The modeless dialog that takes the main loop's messages first.
  HWND activeModelessDialog = nullptr;
};
InteractionState& Interaction();

UiHost FrameHost();
// Copies the display switches and the running command into the picking
// environment before a search.
void SyncPickEnvironment();
FrameHooks& Hooks();
// Installs the program shell's answers (null: the defaults) and returns the
// ones they replace.
FrameHooks* SetFrameHooks(FrameHooks* hooks);

}  // namespace korv
