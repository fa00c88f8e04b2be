// The remote terminal: sign-on with DC2 DC2 DC2 and a queue line, a
// two-option menu, the program prompt, and tape lines ended by ETX and
// answered by ACK.
#include <gtest/gtest.h>

#include "dnc/protocols/terminal.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {


class TerminalTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(TerminalTest, SignOnMenuAndDownload) {
  StartServer(GetParam(), "Terminal");
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt), Send("1234\r"), Expect(kTerminalStart),
               Send(" "), Expect("N1\x03"), Send(kAck), Expect("N2\x03"), Send(kAck), Expect(kDc4)});
  EXPECT_TRUE(Logged("Sent Program 1234"));
}

INSTANTIATE_TEST_SUITE_P(Links, TerminalTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using TerminalDialogueTest = ProtocolRig;

TEST_F(TerminalDialogueTest, MenuAnswers) {
  StartServer(Link::kSingle, "Terminal");
  // The answer is compared whole: "1" CR is not "1".
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1\r"), Expect("\x05"), Send("3"), Expect("\x05"), Send("2"),
               Expect(kDc4)});
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send(kDc4)});
  // DC4 instead of a program identifier.
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt), Send("12" + kDc4)});
}

TEST_F(TerminalDialogueTest, MissingProgramPromptsAgain) {
  StartServer(Link::kSingle, "Terminal");
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt), Send("99\r"),
               Expect("Can't find 99 - Try again >\x04\x17"), Send("1234\r"), Expect(kTerminalStart), Send("x"),
               Expect("N1\x03"), Send(kAck), Expect("N2\x03"), Send(kAck), Expect(kDc4)});
  EXPECT_TRUE(Logged("Program Not in Queue.. Terminal/99"));
}

TEST_F(TerminalDialogueTest, TheSignOnLineChoosesAQueueOfTheJobQueueFileForThisDialogueOnly) {
  // CELL2 is a queue of the job queue file that no setting names; Listed
  // is named by the settings but the file holds no such queue.
  extraJobs_ = "[CELL2]\r\n5002=c:\\x\\tape\\t.tap, 0,\r\n";
  StartServer(Link::kSingle, "Terminal", "[QueueNames]\r\nListed=\r\n");
  struct Case {
    std::string line;
    const char* job;
    bool served;
  } cases[] = {
      {"CELL2", "5002", true},         // any queue of the file
      {"other", "55", true},           // in any case
      {"", "00000042", true},          // a machine type's queue; NULs and blanks trimmed (below)
      {"   ", "1234", true},           // blank: the queue stays
      {"Missing", "1234", true},       // no such queue: the queue stays
      {"Listed", "1234", true},        // named by the settings only: the queue stays
      {"[CELL2]", "1234", true},       // no queue name: the queue stays
      {"CELL2]\n[Burny", "1234", true},
      {"System", "FileVersion", false},  // a section of the job queue file is no queue
  };
  cases[2].line = std::string("  LYNX \0", 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ControlScript script{Send(kTerminalSignOn + c.line + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt),
                         Send(std::string(c.job) + "\r")};
    if (c.served) {
      script.insert(script.end(), {Expect(kTerminalStart), Send("x"), Expect("N1\x03"), Send(kAck), Expect("N2\x03"),
                                   Send(kAck), Expect(kDc4)});
    } else {
      script.insert(script.end(), {Expect(std::string("Can't find FILEVERSION - Try again >\x04\x17")), Send(kDc4)});
    }
    RunDialogue(script);
    EXPECT_EQ(server_->port(1).QueueName, "");  // the release restores the configured queue
  }
  EXPECT_TRUE(Logged("Sent Program 5002"));
}

TEST_F(TerminalDialogueTest, SilenceAtTheMenuSignsOff) {
  StartServer(Link::kSingle, "Terminal");
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Wait(30100), Expect(kDc4)});
  EXPECT_TRUE(Logged("TimeOut while Machine Signing On, during Phase  23"));
  EXPECT_EQ(PortLog().back(), "Abandon on Terminal");
}

TEST_F(TerminalDialogueTest, AnotherReplyThanAckEndsTheDownloadByTimeOut) {
  StartServer(Link::kSingle, "Terminal");
  RunDialogue({Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt), Send("1234\r"), Expect(kTerminalStart),
               Send("x"), Expect("N1\x03"), Send("?"), Silent(10100)});
  EXPECT_TRUE(Logged("Timeout while Transmitting.. 1234, during Phase  26"));
}

TEST_F(TerminalDialogueTest, Dc4WhileALineIsFramedSendsItAsReadAndFinishes) {
  ASSERT_TRUE(Load());
  PortRecord& p = server_->port(1);
  p.MachineType = kMachineTerminal;
  p.TransferMode = kModeTransmitting;
  p.Phase.Reset(kPhaseSendLine);
  p.OutputText = "N5";
  p.InputText = kDc4;
  ServeTerminalPort(*server_, 1);
  EXPECT_EQ(p.OutputText, "N5");
  EXPECT_EQ(p.Phase, kPhaseSendThenNext);
  EXPECT_EQ(p.NextPhase, kPhaseFinishUpload);
}

}  // namespace
}  // namespace korv::dnctest
