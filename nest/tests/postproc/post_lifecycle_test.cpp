// One program from the options to the queue entry, in the order a run calls
// the base: two clamp positions over a 3000 mm plate.
#include <gtest/gtest.h>

#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

using PostLifecycleTest = PostTest;

TEST_F(PostLifecycleTest, AProgramFromTheOptionsToTheQueueEntry) {
  testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=0\r\n");
  ProgramConfiguration().user.PostProcess.Start = kChoiceLeft;
  {
    auto pp = Post("StartCode=G90\r\nEndCode=M30\r\nPlateClampIncX=2000\r\nDisableMoveHome=0\r\n"
                   "AuxFilePath=c:\\aux\r\n");
    ui.options = [](NestPostProcessor& p) {
      p.output.tapeFile = 1;
      p.output.toJobQueue = 1;
      return 1;
    };
    ASSERT_EQ(pp->RunOptionsDialog(), 1);
    EXPECT_EQ(ui.prepared, 1);
    pp->BuildTapePath(header->drive, header->directory);
    ASSERT_EQ(pp->OpenTapeOutput(), 1);
    pp->StartProgram();
    int passes = 0;
    do {
      ++passes;
      pp->EndOperation();
      pp->MoveTo(100, 100);
      pp->BeginCut(1);
      pp->MoveTo(2500, 100);
      pp->EndOperation();
    } while (pp->Reclamp() != 0);
    EXPECT_EQ(passes, 2);
    pp->FinishAtHome();
    pp->WriteEndCode();
    pp->EndProgram();
    EXPECT_EQ(pp->CreateAuxiliaryTape(), 1);
    EXPECT_EQ(pp->QueueEntryResult(), 1);
    pp->Cleanup();
    EXPECT_EQ(ui.released, 1);
  }
  EXPECT_EQ(ui.released, 1) << "cleaned up once";
  const std::string body = "G90\r\nL100,100\r\nL2000,100\r\nL2000,100\r\nL2500,100\r\nL2000,0\r\nM30\r\n";
  EXPECT_EQ(Tape(), "-P1234 PLATE7 . LFT\r\n***  3000, 1500, 1\r\n" + body)
      << "the cut stops at the window's edge and goes on from there after the reclamp";
  EXPECT_EQ(testing::ReadFileBytes(install.driveC() / "aux" / "1234.TAP"), "***  3000, 1500, 1\r\n" + body);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()),
            "[System]\r\nFileVersion=0\r\n\r\n[RECORDER]\r\n1234=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0\r\n");
  EXPECT_EQ(ui.Told(), std::vector<std::string>{});
}

}  // namespace
}  // namespace korv
