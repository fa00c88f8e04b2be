/*
 * Builds a CadProgram from start-up services, layers window services over them twice, and checks
 * by address which service is in force after each step. Services left unset in a CadServices keep
 * what was in force before. The fakes are declared outside the block that holds the program, so
 * they outlive it and its putting back of the earlier services and state.
 */
#include "common/program/cad_program.h"

#include <gtest/gtest.h>

#include "common/annot/frame_services.h"
#include "common/draw/draw_state.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/window/frame_state.h"
#include "common/model/design_database.h"

namespace korv {
namespace {

class ShellAnswers : public FrameHooks {
 public:
  bool FillBusy() override { return true; }
};

TEST(CadProgram, StartUpAndWindowServicesArePutBackInTurnAndTheStateGoesWithTheProgram) {
  ProgramState& before = CurrentProgramState();
  ShellAnswers answers;
  FrameServices startFrame;
  FrameServices windowFrame;
  FrameServices laterFrame;
  FileManagerServices fileManager;
  {
    CadServices startUp;
    startUp.frameHooks = &answers;
    startUp.frame = &startFrame;
    CadProgram program(startUp);
    EXPECT_EQ(&CurrentProgramState(), &program.state());
    EXPECT_EQ(&Hooks(), &answers);
    EXPECT_EQ(&Frame(), &startFrame);

    CadServices window;
    window.frame = &windowFrame;
    window.fileManager = &fileManager;
    program.InstallWindowServices(window);
    EXPECT_EQ(&Frame(), &windowFrame);
    EXPECT_EQ(&FileManager(), &fileManager);
    EXPECT_EQ(&Hooks(), &answers);  // left as the start-up installed it

    // A second call puts back what the first installed.
    CadServices again;
    // Only the frame is given this time. Undoing the first call also takes its file manager away,
    // so FileManager() no longer answers with it.
    again.frame = &laterFrame;
    program.InstallWindowServices(again);
    EXPECT_EQ(&Frame(), &laterFrame);
    EXPECT_NE(&FileManager(), &fileManager);

    // The drawing forgets a document that goes away.
    {
      DesignDatabase design;
      Drawing().document = &design;
    }
    EXPECT_EQ(Drawing().document, nullptr);
  }
  EXPECT_EQ(&CurrentProgramState(), &before);
  EXPECT_NE(&Hooks(), &answers);
}

}  // namespace
}  // namespace korv
