// The Lynx control: "!S" and "!R" requests, prompts ended by ETX, tape
// lines ended by LF and answered by ">", upload batches acknowledged by
// ">" and ended by SUB.
#include <gtest/gtest.h>

#include "dnc/protocols/lynx.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {


class LynxTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(LynxTest, DownloadLineByLine) {
  StartServer(GetParam(), "Lynx");
  RunDialogue({Send("!S"), Expect(kLynxDownloadPrompt), Send("42\r"), Expect("Ready to Send *"), Send(">"),
               Expect("N1\n"), Send(">"), Expect("N2\n"), Silent(200), Send(">"), Expect(kSub)});
  EXPECT_TRUE(Logged("Sent Program 00000042"));
}

TEST_P(LynxTest, UploadInBatches) {
  StartServer(GetParam(), "Lynx");
  // At the line's pace each line of a batch comes alone, and is
  // acknowledged alone.
  RunDialogue({Send("!R"), Expect(kLynxUploadPrompt), Send("7\r"), Expect("Ready to Receive *>"), Send("L1\nL2\n"),
               Expect(GetParam() == Link::kPaced ? ">>" : ">"), Send("L3\n"), Expect(">"), Send(kSub)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("00000007")), "L1\r\nL2\r\nL3\r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, LynxTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using LynxDialogueTest = ProtocolRig;

TEST_F(LynxDialogueTest, LinesThatComeWithTheClosingSubAreStored) {
  StartServer(Link::kSingle, "Lynx");
  RunDialogue({Send("!R"), Expect(kLynxUploadPrompt), Send("7\r"), Expect("Ready to Receive *>"), Send("L1\nL2\r\n" + kSub)});
  // The CR before an LF stays with its line: an empty line follows it.
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("00000007")), "L1\r\nL2\r\n\r\n");
}

TEST_F(LynxDialogueTest, AnExistingUploadAsksBeforeItIsOverwritten) {
  StartServer(Link::kSingle, "Lynx");
  testing::WriteFileBytes(UploadPath("00000007"), "OLD\r\n");
  const std::string question = "\r\n00000007 Exists - Overwrite 1=Yes 2=No " + kEtx;
  RunDialogue({Send("!R"), Expect(kLynxUploadPrompt), Send("7\r"), Expect(question), Send("2\r"), Expect(kLynxUploadPrompt),
               Send("7\r"), Expect(question), Send("1\r"), Expect("Ready to Receive *>"), Send("NEW\n"), Expect(">"),
               Send(kSub)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("00000007")), "NEW\r\n");
}

// The control asks again while the server waits for its ">": the request
// is seen when the wait times out, the dialogue starts again, and the new
// dialogue has its time-out too.
TEST_F(LynxDialogueTest, ADialogueRestartedAfterATimeOutTimesOutAgain) {
  StartServer(Link::kSingle, "Lynx");
  RunScript({Send("!S"), Expect(kLynxDownloadPrompt), Send("42\r"), Expect("Ready to Send *"), Send(">"), Expect("N1\n"),
             Send("!S"), Wait(4900), Expect(kLynxDownloadPrompt)});
  EXPECT_TRUE(Logged("Timeout while Transmitting.. 00000042, during Phase  15"));
  EXPECT_TRUE(Logged("Abandon on Lynx"));
  // The control says nothing more: the restarted dialogue ends by its own
  // time-out.
  ExpectIdleAndQuiet(6000);
  EXPECT_TRUE(Logged("Request Refused, Lynx Download Request without the End of its Name before the Time-out.. "));
}

TEST_F(LynxDialogueTest, MissingProgramAsksAgainAndEotAbandons) {
  StartServer(Link::kSingle, "Lynx");
  RunDialogue({Send("!S"), Expect(kLynxDownloadPrompt), Send("99\r"), Expect("\r\nCan't find 00000099 - Try again: " + kEtx),
               Send("\x04")});
  EXPECT_TRUE(Logged("Program Not in Queue.. Lynx/00000099"));
  EXPECT_TRUE(Logged("Abandon on Lynx"));
}

TEST_F(LynxDialogueTest, UnsafeUploadNamesAreAbandoned) {
  StartServer(Link::kSingle, "Lynx");
  for (const char* name : {"..\\x", "C:x", "/x", "a\\b"}) {
    SCOPED_TRACE(name);
    const size_t lines = PortLog().size();
    RunDialogue({Send("!R"), Expect(kLynxUploadPrompt), Send(std::string(name) + "\r")});
    ASSERT_EQ(PortLog().size(), lines + 2);
    EXPECT_EQ(PortLog().back(), "Abandon on Lynx");
  }
  EXPECT_TRUE(std::filesystem::is_empty(UploadPath("x").parent_path()));
}

TEST_F(LynxDialogueTest, ANewRequestMidTransferStartsAgain) {
  StartServer(Link::kSingle, "Lynx");
  // "!" and any character restart the dialogue, upload data included; the
  // upload so far is discarded.
  RunDialogue({Send("!R"), Expect(kLynxUploadPrompt), Send("7\r"), Expect("Ready to Receive *>"), Send("L1\n"),
               Expect(">"), Send("L2 !S"), Expect(kLynxDownloadPrompt), Send("42\r"), Expect("Ready to Send *"),
               Send(">"), Expect("N1\n"), Send(">"), Expect("N2\n"), Send(">"), Expect(kSub)});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("00000007")));
  EXPECT_TRUE(Logged("Abandon on Lynx"));
}

TEST_F(LynxDialogueTest, ANegativeReplyEndsTheDownloadByTimeOut) {
  StartServer(Link::kSingle, "Lynx");
  RunDialogue({Send("!S"), Expect(kLynxDownloadPrompt), Send("42\r"), Expect("Ready to Send *"), Send(">"),
               Expect("N1\n"), Send("<"), Silent(5100)});
  EXPECT_TRUE(Logged("Timeout while Transmitting.. 00000042, during Phase  26"));
}

TEST_F(LynxDialogueTest, ProgramIdentifiersAreEightCharacters) {
  ASSERT_TRUE(Load());
  struct Case {
    const char* input;
    const char* name;
  } cases[] = {{"42\r", "00000042"}, {"123456789\r", "23456789"}, {"4\n2\r", "00000042"}, {"\r", "00000000"}};
  for (const Case& c : cases) {
    PortRecord& p = server_->port(1);
    p.MachineType = kMachineLynx;
    p.TransferMode = kModeTransmitting;
    p.Phase.Reset(3);
    p.InputText = c.input;
    ServeLynxPort(*server_, 1);
    EXPECT_EQ(p.ProgramName, c.name) << c.input;
    EXPECT_EQ(p.Phase, kPhaseStartTransfer);
  }
}

}  // namespace
}  // namespace korv::dnctest
