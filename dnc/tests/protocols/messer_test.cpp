// The Messer control: Return twice opens the dialogue, the name is echoed
// as it is typed, the tape streams as CR LF lines and a count line with
// "Program loaded. Press any key." closes it.
#include <gtest/gtest.h>

#include "dnc/protocols/messer.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {


class MesserTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(MesserTest, DownloadWithTheNameTypedOneKeyAtATime) {
  StartServer(GetParam(), "Messer");
  RunDialogue({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("A"), Expect("A"), Send("B"), Expect("B"), Send(kDel),
               Expect("\r>A"), Send(kDel + kDel), Expect("\r>"), Send("A"), Expect("A"), Send("C"), Expect("C"),
               Send("\r"), Expect("\r\n"), Expect(kRigTape), Expect("000008,003" + kMesserLoaded), Send("000008,003\r"),
               Expect("!"), Silent(1900), Wait(200)});
  EXPECT_TRUE(Logged("Sent Program AC"));
}

// The operator stops a long download at the control: "F" arrives while
// the lines stream, and the server answers "!" instead of the rest.
TEST_P(MesserTest, AnFDuringTheDownloadStopsIt) {
  extraJobs_ = "[MesserLong]\r\nBIG=c:\\x\\tape\\big.tap, 0,\r\n";
  std::string tape;
  for (int i = 0; i < 20000; ++i) tape += "N" + std::to_string(i) + " X1 Y2\r\n";
  WriteTape("x/tape/big.tap", tape);
  StartServer(GetParam(), "Messer", "[Messer]\r\nJobQName=MesserLong\r\n");
  // Keys that come one at a time are echoed one at a time.
  const std::string echo = GetParam() == Link::kPaced ? "BIG" : "";
  RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("BIG\r"), Expect(echo + "\r\n"), Expect("N0 X1 Y2\r\n"), Send("F"),
             Wait(500)});
  const std::string got = TakeReceived();
  ASSERT_FALSE(got.empty());
  // Lines already on their way may come before it.
  EXPECT_EQ(got.back(), '!') << got.size() << " bytes after F";
  EXPECT_LT(got.size(), tape.size() / 2);
  EXPECT_EQ(got.find("Program loaded"), std::string::npos);
  RunDialogue({Silent(1900), Wait(200)});
  EXPECT_FALSE(Logged("Sent Program BIG"));
}

INSTANTIATE_TEST_SUITE_P(Links, MesserTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using MesserDialogueTest = ProtocolRig;

TEST_F(MesserDialogueTest, KeysArrivingTogetherAreEchoedTogether) {
  StartServer(Link::kSingle, "Messer");
  // DEL on an empty name sends nothing; a CR among the keys replaces their
  // echo with CR LF.
  RunDialogue({Send("\r\r"), Expect(kMesserPrompt), Send(kDel), Silent(200), Send("AB"), Expect("AB"), Send(kDel + "C\r"),
               Expect("\r\n"), Expect(kRigTape), Expect("000008,003" + kMesserLoaded), Send("F"), Expect("!"), Wait(2100)});
}

TEST_F(MesserDialogueTest, SlashLinesAndTheMissingProgram) {
  StartServer(Link::kSingle, "Messer");
  RunDialogue({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("ZZ\r"), Expect("\r\n"),
               Expect("\r\nCan't find ZZ - Try again\r\n>"), Send("SL\r"), Expect("\r\n"),
               Expect("N1\r\n/N2\r\n000009,044" + kMesserLoaded), Send("F"), Expect("!"), Wait(2100)});
  EXPECT_TRUE(Logged("Program Not in Queue.. Messer/ZZ"));
}

TEST_F(MesserDialogueTest, InputDuringTheQuietEndIsAnsweredOnceMore) {
  StartServer(Link::kSingle, "Messer");
  RunDialogue({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("AC\r"), Expect("\r\n"), Expect(kRigTape),
               Expect("000008,003" + kMesserLoaded), Send("F"), Expect("!"), Silent(1500), Send("x"), Silent(1900),
               Expect("!")});
}

TEST_F(MesserDialogueTest, SilenceDuringTheNameEndsWithTheClosingBang) {
  StartServer(Link::kSingle, "Messer");
  RunDialogue({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("A"), Expect("A"), Wait(30200), Expect("!"),
               Wait(2100)});
  EXPECT_TRUE(Logged("Request Refused, Messer Download Request without the End of its Name before the Time-out.. A"));
}

TEST_F(MesserDialogueTest, UploadForAPortSetToReceive) {
  StartServer(Link::kSingle, "Messer");
  // A Messer control has no upload request: the port is set up by hand.
  PortRecord& p = server_->port(1);
  p.MachineType = kMachineMesser;
  p.TransferMode = kModeReceiving;
  p.ProgramName = "UP";
  p.Timeout = 30;
  server_->ResetPortTimer(1);
  p.Phase.Reset(kPhaseStartTransfer);
  server_->AddActivePort(1);
  RunDialogue({Expect("Ready to Receive *>"), Send("L1\nL2\n"), Expect(">"), Send("64\n"), Expect(">"), Send("\x1A")});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("UP")), "L1\r\nL2\r\n");
}

TEST_F(MesserDialogueTest, CountReportKeepsTheLastSixDigits) {
  ASSERT_TRUE(Load());
  PortRecord& p = server_->port(1);
  p.MachineType = kMachineMesser;
  p.TransferMode = kModeTransmitting;
  p.ProtocolLong = 1234567;
  p.Checksum = 7;
  p.Phase.Reset(kPhaseTransferEnd);
  ServeMesserPort(*server_, 1);
  EXPECT_EQ(p.OutputText, "234567,007" + kMesserLoaded);
  EXPECT_EQ(p.Phase, kPhaseSendThenNext);
  // An "F" while a line is framed stops the download before that line.
  p.Phase.Reset(kPhaseSendLine);
  p.OutputText = "N9";
  p.InputText = "F";
  ServeMesserPort(*server_, 1);
  EXPECT_EQ(p.Phase, 11);
}

}  // namespace
}  // namespace korv::dnctest
