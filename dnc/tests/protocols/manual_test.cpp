// The operator's manual transfers on port 1: plain CR LF lines out, plain
// lines in until a line holding SUB alone or the operator's end.
#include <gtest/gtest.h>

#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

using ManualTest = ProtocolRig;

TEST_F(ManualTest, SendFromAQueueAndByPath) {
  StartServer(Link::kSingle, "Manual");
  server_->StartManualSend("55", "Other");
  RunDialogue({Expect(kRigTape)});
  EXPECT_NE(JobQueue().find("55=c:\\x\\tape\\t.tap, 1,"), std::string::npos);
  server_->StartManualSend("c:\\x\\tape\\t.tap", "");
  RunDialogue({Expect(kRigTape)});
  server_->StartManualSend("77", "Other");
  RunDialogue({Silent(200)});
  EXPECT_TRUE(Logged("Program Not in Queue.. Other/77"));
}

TEST_F(ManualTest, ReceiveTakesEveryLineEndAndStopsAtALoneSub) {
  StartServer(Link::kSingle, "Manual");
  server_->StartManualReceive("c:\\x\\got.txt");
  // CR LF, LF CR and a lone CR give the same lines; SUB inside a line is
  // data; a line of SUB alone ends the upload.
  RunDialogue({Send("A\r\nB\n\rC\rD\x1A" "E\r\x1A\rlost\r")});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "x" / "got.txt"), "A\r\nB\r\nC\r\nD\x1A" "E\r\n");
}

TEST_F(ManualTest, ReceiveEndedByTheOperatorOrByTimeOutKeepsWhatCame) {
  StartServer(Link::kSingle, "Manual");
  server_->StartManualReceive("c:\\x\\one.txt");
  RunScript({Send("A1\rA2\rpart"), Silent(200)});
  server_->FinishManualReceive();
  ExpectIdleAndQuiet();
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "x" / "one.txt"), "A1\r\nA2\r\n");

  server_->StartManualReceive("c:\\x\\two.txt");
  RunDialogue({Send("B1\r"), Silent(300100)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "x" / "two.txt"), "B1\r\n");
  EXPECT_TRUE(Logged("Timeout while receiving.. c:\\x\\two.txt, during Phase  16"));
}

TEST_F(ManualTest, ReceiveIsRefusedWhenUploadsAreOff) {
  StartServer(Link::kSingle, "Manual", "", "");
  server_->StartManualReceive("c:\\x\\got.txt");
  RunDialogue({Send("A\r"), Silent(200)});
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "x" / "got.txt"));
  EXPECT_TRUE(Logged("File upload not enabled. Set  UpLoadDirectory=...   under [JobQueue] section of jobqueue.ini"));
}

}  // namespace
}  // namespace korv::dnctest
