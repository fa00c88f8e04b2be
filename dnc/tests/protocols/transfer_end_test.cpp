// How a transfer ends before its dialogue brings it to its end, cause by
// cause: a Burny control on TCP is part way through an upload (its file
// open, lines taken and not yet written, more input waiting, an answer
// waiting to go) when the server ends its transfer. Every rule of the
// ending is looked at for every cause: whether the status line shows it,
// whether what the machine still sends of its upload is dropped, whether
// its input and taken lines go, whether its output goes, and how the port
// is handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "dnc/core/transfer_endings.h"
#include "dnc/protocols/burny.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "platform/testing/program_faults.h"

namespace korv::dnctest {
namespace {

using End = DncServer::TransferEnd;

enum class Then { kRelease, kReleaseNow, kDialogueRefuses, kTimeOutStep };

struct EndingCase {
  End cause;
  const char* name;
  bool shown;
  bool dropsRestOfUpload;
  bool dropsInput;
  bool dropsOutput;
  Then then;
};

const EndingCase kEndings[] = {
    {End::kAbandoned, "Abandoned", true, false, false, false, Then::kRelease},
    {End::kLinkDropped, "LinkDropped", true, false, true, true, Then::kReleaseNow},
    {End::kRefusedPhase, "RefusedPhase", false, false, false, false, Then::kTimeOutStep},
    {End::kBrokenPort, "BrokenPort", false, false, false, false, Then::kTimeOutStep},
    {End::kOutOfMemory, "OutOfMemory", true, true, true, true, Then::kRelease},
    {End::kTapeUnreadable, "TapeUnreadable", true, false, false, true, Then::kRelease},
    {End::kUploadFailed, "UploadFailed", false, true, false, false, Then::kDialogueRefuses},
};

class TransferEndTest : public ProtocolRig, public ::testing::WithParamInterface<EndingCase> {
 protected:
  // The control's upload is under way: its file is open and its first
  // lines taken.
  void StartUpload() {
    StartServer(Link::kTcp, "Burny");
    RunScript({Send("UPLOAD PROGRAM:77\r"), Send("L1\r\nL2\r\n"), Wait(20)});
    const PortRecord& p = server_->port(port_);
    ASSERT_EQ(p.TransferMode, kModeReceiving);
    ASSERT_NE(p.FileNumber, kNoFile);
    ASSERT_TRUE(p.Phase == kPhaseReceiveLines || p.Phase == kPhaseLinesAdded) << p.Phase;
  }
};

TEST_P(TransferEndTest, EachCauseEndsAsItsRuleSays) {
  const EndingCase& c = GetParam();
  StartUpload();
  PortRecord& p = server_->port(port_);
  // Input that came and was not taken yet, a line taken and not written,
  // an answer waiting to go.
  p.InputText = "L3\r\n";
  p.ReceivedText = "L2b\r";
  p.OutputText = "ANSWER";
  ASSERT_FALSE(p.RestOfUploadHeardMs.has_value());
  host_.status.clear();
  const std::string text = std::string("Ending for ") + c.name;
  {
    testing::ExpectedProgramFaults faults;
    server_->EndTransfer(port_, c.cause, text);
    // A fault of the server is reported as one; every other cause is the
    // transfer's.
    EXPECT_EQ(faults.texts.size(), c.then == Then::kTimeOutStep ? 1u : 0u);
  }

  EXPECT_EQ(std::find(host_.status.begin(), host_.status.end(), text) != host_.status.end(), c.shown);
  EXPECT_TRUE(Logged(text)) << LogBytes();
  EXPECT_EQ(p.RestOfUploadHeardMs.has_value(), c.dropsRestOfUpload);
  // The lines taken come back to the input when the dialogue refuses.
  EXPECT_EQ(p.InputText.empty() && p.ReceivedText.empty(), c.dropsInput) << p.InputText << "|" << p.ReceivedText;
  if (!c.dropsInput) {
    EXPECT_NE(p.InputText.find("L3"), std::string::npos) << p.InputText;
  }
  EXPECT_EQ(p.OutputText.empty(), c.dropsOutput) << p.OutputText;
  switch (c.then) {
    case Then::kReleaseNow:
      EXPECT_EQ(p.TransferMode, kModeInactive);
      EXPECT_EQ(server_->state().ActiveCount, 0);
      break;
    case Then::kRelease:
      EXPECT_EQ(p.TransferMode, kModeReceiving);
      EXPECT_EQ(p.Phase, kPhaseRelease);
      EXPECT_EQ(p.FileNumber, kNoFile);
      break;
    case Then::kDialogueRefuses:
      EXPECT_EQ(p.Phase, kPhaseRefused);
      EXPECT_EQ(p.FileNumber, kNoFile);
      // Burny refuses with EOT.
      RunScript({Expect(kEot)});
      break;
    case Then::kTimeOutStep:
      // Burny's time-out step keeps what came of the upload: the file
      // stays open for the finish.
      EXPECT_EQ(p.Phase, kPhaseFinishUpload);
      EXPECT_NE(p.FileNumber, kNoFile);
      EXPECT_TRUE(p.EndingOnFault);
      break;
  }
  // Whatever the cause, the port comes back to serve its machine.
  ExpectIdleAndQuiet(20000);
  (void)TakeReceived();
  RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Send(kDc4)});
}

INSTANTIATE_TEST_SUITE_P(Causes, TransferEndTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// A port let go at once, its channel gone, holds nothing more: its release
// drops its input and output whatever its rule said, so the rule must say
// so too, or the rule and the ending would tell two stories.
TEST(TransferEndRuleTest, APortLetGoAtOnceDropsItsInputAndOutput) {
  for (const EndingCase& c : kEndings) {
    const EndingRule rule = EndingRuleOf(c.cause);
    if (rule.then != EndingRule::kReleaseNow) continue;
    EXPECT_TRUE(rule.dropInput) << c.name;
    EXPECT_TRUE(rule.dropOutput) << c.name;
    EXPECT_EQ(c.then, Then::kReleaseNow) << c.name;
  }
}

// A step of an upload that runs out of memory: nothing is stored, a
// program stored before under that name stays as it was, the rest of the
// upload the control goes on sending goes with the failure (no line of the
// log for it, nothing sent), and the machine's next upload, sent a moment
// after the rest, is stored.
bool runOutOnce = false;
void ServeBurnyRunningOut(DncServer& server, int16_t n) {
  if (runOutOnce && server.port(n).Phase == kPhaseReceiveLines && !server.port(n).InputText.empty()) {
    runOutOnce = false;
    throw std::bad_alloc();
  }
  ServeBurnyPort(server, n);
}

using UploadOutOfMemoryTest = ProtocolRig;

TEST_F(UploadOutOfMemoryTest, TheRestOfTheUploadIsDroppedAndTheNextRequestServed) {
  StartServer(Link::kTcp, "Burny");
  server_->RegisterDialogue(kMachineBurny, &ServeBurnyRunningOut);
  const std::string before = "S1\r\nS2\r\n";
  for (const bool storedBefore : {false, true}) {
    SCOPED_TRACE(storedBefore ? "over a stored program" : "a new name");
    std::filesystem::remove(UploadPath("77"));
    std::filesystem::remove(UploadPath("78"));
    if (storedBefore) {
      RunDialogue({Send("UPLOAD PROGRAM:77\r" + before + "EOF:\r\n"), Silent(200), Send(kDc4)});
      ASSERT_EQ(testing::ReadFileBytes(UploadPath("77")), before);
    }
    runOutOnce = true;
    RunScript({Send("UPLOAD PROGRAM:77\r"), Wait(20), Send("L1\r\nL2\r\n"), Wait(20)});
    EXPECT_FALSE(runOutOnce);
    EXPECT_EQ(PortLog().back(), "Not enough memory, Transfer Failed.. 77") << LogBytes();
    // The rest of the program, in two writes.
    RunScript({Send("L3\r\nL4\r\n"), Wait(300), Send("L5\r\nEOF:\r\n" + kDc4), Wait(300)});
    EXPECT_EQ(TakeReceived(), "");
    const auto storedNow = [&] {
      return std::filesystem::exists(UploadPath("77")) ? testing::ReadFileBytes(UploadPath("77")) : std::string("none");
    };
    EXPECT_EQ(storedNow(), storedBefore ? before : "none");
    EXPECT_EQ(PortLog().back(), "Not enough memory, Transfer Failed.. 77") << LogBytes();
    RunDialogue({Send("UPLOAD PROGRAM:78\r"), Send("M1\r\nEOF:\r\n" + kDc4)});
    EXPECT_EQ(testing::ReadFileBytes(UploadPath("78")), "M1\r\n");
    EXPECT_EQ(storedNow(), storedBefore ? before : "none");
    EXPECT_EQ(LogBytes().find("Discarded"), std::string::npos) << LogBytes();
  }
}

}  // namespace
}  // namespace korv::dnctest
