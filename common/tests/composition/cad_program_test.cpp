#include "common/composition/cad_program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/draw/draw_state.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/frame_state.h"
#include "common/model/design_database.h"
#include "common/sequence/cutting_sequence_ends.h"

namespace korv {
namespace {

class ShellAnswers : public StandInFrameHooks {
 public:
  bool FillBusy() override { return true; }
};

class StandInSnaps : public SnapServices {
 public:
  double Tolerance() override { return 1.0; }
  int CurrentCommand() override { return 0; }
  int CommandStep() override { return 0; }
  void ShowError(int) override {}
  void ShowPrompt(int) override {}
  void Beep() override {}
  void SendCommand(int) override {}
  int RunCoordinateDialog(DesignDatabase&, Point&) override { return 0; }
  bool RunDimensionEntry(int, double&, bool&) override { return false; }
};

// Both callbacks do nothing but must be set, because start-up refuses a settings slot whose
// callback is null.
SettingsUi QuietSettingsUi() {
  SettingsUi ui;
  ui.warning = [](HWND, std::string_view) {};
  ui.pumpMessages = [](HWND) {};
  return ui;
}

// A program whose wiring leaves out a service it must supply does not
// start: the missing slot is named instead of its behaviour going missing.
TEST(CadProgram, StartUpWithoutARequiredServiceIsRefusedByName) {
  BareModelHooks hooks;
  ShellAnswers answers;
  HeadlessFileManagerServices fileManager;
  CuttingSequenceServices sequence;
  struct Case {
    const char* missing;
    CadServices services;
  };
  CadServices complete;
  complete.hooks = &hooks;
  complete.frameHooks = &answers;
  complete.fileManager = &fileManager;
  complete.sequence = &sequence;
  complete.settingsUi = QuietSettingsUi();
  // Every case starts as a copy of the complete set and then loses one slot, so a refusal can only
  // come from that slot.
  std::vector<Case> cases(5, Case{"", complete});
  cases[0].missing = "program hooks";
  cases[0].services.hooks = nullptr;
  cases[1].missing = "shell answers to the frame";
  cases[1].services.frameHooks = nullptr;
  cases[2].missing = "file manager services";
  cases[2].services.fileManager = nullptr;
  cases[3].missing = "settings windows";
  // Clearing one of the two callbacks is enough for the settings windows to count as missing.
  cases[3].services.settingsUi.pumpMessages = nullptr;
  cases[4].missing = "cutting-sequence services";
  cases[4].services.sequence = nullptr;
  ProgramState& before = CurrentProgramState();
  for (const Case& c : cases) {
    try {
      CadProgram program(c.services);
      ADD_FAILURE() << "started without the " << c.missing;
    } catch (const std::logic_error& error) {
      // The name is looked for anywhere in the message, so the wording around it may change but
      // the name itself may not.
      EXPECT_NE(std::string(error.what()).find(c.missing), std::string::npos) << error.what();
    }
    // A refused start must leave the earlier program state current.
    EXPECT_EQ(&CurrentProgramState(), &before);
  }

  // The untouched set has no frame and still starts, so a frame is optional here, while the window
  // call below throws when given a frame without snaps.
  CadProgram program(complete);
  FrameServices frame;
  CadServices window;
  window.frame = &frame;
  EXPECT_THROW(program.InstallWindowServices(window), std::logic_error);  // no snaps
}

TEST(CadProgram, StartUpAndWindowServicesArePutBackInTurnAndTheStateGoesWithTheProgram) {
  ProgramState& before = CurrentProgramState();
  ShellAnswers answers;
  FrameServices startFrame;
  FrameServices windowFrame;
  FrameServices laterFrame;
  HeadlessFileManagerServices startFileManager;
  HeadlessFileManagerServices fileManager;
  BareModelHooks hooks;
  CuttingSequenceServices sequence;
  StandInSnaps snaps;
  {
    // The inner block ends the program before its services and before the final checks.
    CadServices startUp;
    startUp.hooks = &hooks;
    startUp.frameHooks = &answers;
    startUp.fileManager = &startFileManager;
    startUp.sequence = &sequence;
    startUp.settingsUi = QuietSettingsUi();
    startUp.frame = &startFrame;
    CadProgram program(startUp);
    EXPECT_EQ(&CurrentProgramState(), &program.state());
    EXPECT_EQ(&Hooks(), &answers);
    EXPECT_EQ(&Frame(), &startFrame);

    CadServices window;
    window.frame = &windowFrame;
    window.snap = &snaps;
    window.fileManager = &fileManager;
    program.InstallWindowServices(window);
    EXPECT_EQ(&Frame(), &windowFrame);
    EXPECT_EQ(&FileManager(), &fileManager);
    EXPECT_EQ(&Hooks(), &answers);  // left as the start-up installed it

    // A second call puts back what the first installed.
    CadServices again;
    // No file manager is given this time, so the accessor must fall back to the start-up one, not
    // keep the one from the first window call.
    again.frame = &laterFrame;
    again.snap = &snaps;
    program.InstallWindowServices(again);
    EXPECT_EQ(&Frame(), &laterFrame);
    EXPECT_EQ(&FileManager(), &startFileManager);

    // The drawing forgets a document that goes away.
    {
      DesignDatabase design;
      Drawing().document = &design;
    }
    EXPECT_EQ(Drawing().document, nullptr);
  }
  // The program is gone by now, so both the state and the hooks must have been released.
  EXPECT_EQ(&CurrentProgramState(), &before);
  EXPECT_NE(&Hooks(), &answers);
}

}  // namespace
}  // namespace korv
