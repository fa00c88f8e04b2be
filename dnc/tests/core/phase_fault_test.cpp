// A transition of a port's phase that the table refuses is a fault of the
// server, in every build: it is logged with the port, both phases and the
// machine type, the port's transfer ends as its dialogue's time-out step
// would end it (an upload stored or dropped by the dialogue's rule), the
// port is released, and every other port goes on.
#include <gtest/gtest.h>

#include <functional>

#include "dnc/tests/core/two_tcp_machines.h"
#include "platform/testing/program_faults.h"

namespace korv::dnctest {
namespace {

// What the faulting dialogue does wrong: in phase `in`, once its machine
// has sent "BAD" (a download: once the tape line `line` is framed), it sets
// phase `to`; with `twice` its time-out step sets it again.
struct Misstep {
  int16_t in = 0;
  int16_t to = 0;
  const char* line = "";
  bool twice = false;
};
Misstep gMisstep;
// The phase the dialogue slips into on a request for the program SLIP,
// straight from the recognised request; 0 for none.
int16_t gSlip = 0;

void FaultingDialogue(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (gSlip != 0 && p.Phase == kPhaseRecognised && p.InputText.find("SLIP") != std::string::npos) {
    p.ProgramName = "SLIP";
    p.InputText.clear();
    p.Phase = gSlip;
    return;
  }
  if (p.ProgramName == "FAULT") {
    if (gMisstep.twice && server.PortTimedOut(n)) {
      p.Phase = gMisstep.to;
      return;
    }
    const bool bad = p.Phase == kPhaseSendLine ? p.OutputText == gMisstep.line : p.InputText.find("BAD") != std::string::npos;
    if (p.Phase == gMisstep.in && bad) {
      p.InputText.clear();
      p.Phase = gMisstep.to;
      return;
    }
  }
  ServeTestBurnyPort(server, n);
}

std::string LongTape() {
  std::string tape;
  for (int i = 0; i < 3000; ++i) tape += "N" + std::to_string(i) + " G01 X100 Y200\r\n";
  return tape;
}

class PhaseFaultTest : public TwoTcpMachinesTest {
 protected:
  void RegisterDialogues(DncServer& server) override { server.RegisterDialogue(kMachineBurny, &FaultingDialogue); }
  void SetUp() override {
    WriteTape("x/tape/7.tap", LongTape());
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\nFAULT=c:\\x\\tape\\7.tap, 0,\r\n");
    StartServer("UpLoadDirectory=UPL\r\n");
  }
  std::filesystem::path Stored() const { return DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "FAULT.udl"; }
  size_t CountInLog(const std::string& text) const {
    const std::string log = LogBytes();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  TcpMachine& faulty_ = first_;
  TcpMachine& other_ = second_;
};

TEST_F(PhaseFaultTest, TheTransferEndsAsATimeOutWouldAndTheOtherPortsGoOn) {
  const std::string tape = LongTape() + "\x04";
  struct Case {
    const char* name;
    Misstep misstep;
    std::string sent;  // what the faulty machine sends before "BAD"
    const char* logged;
    const char* stored;  // the upload kept, nullptr: none
  } cases[] = {
      // The test dialogue's time-out stores what an upload received.
      {"an upload", {kPhaseReceiveLines, kPhaseIdle}, "UPLOAD PROGRAM FAULT\rL1\rL2\r",
       "**** Unexpected Phase Change: Burny Port from Phase 16 to Phase 1, Transfer Ended", "L1\r\nL2\r\n"},
      // A download's line that was framed goes out, and nothing after it.
      {"a download", {kPhaseSendLine, 0, "N3 G01 X100 Y200"}, "DOWNLOAD PROGRAM FAULT\r",
       "**** Unexpected Phase Change: Burny Port from Phase 13 to Phase 0, Transfer Ended", nullptr},
      // A time-out step that goes wrong as well: the port is let go at
      // once, and the upload goes with it.
      {"twice", {kPhaseReceiveLines, kPhaseSendLine, "", true}, "UPLOAD PROGRAM FAULT\rL1\rL2\r",
       "**** Unexpected Phase Change: Burny Port from Phase 16 to Phase 13, Transfer Ended", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMisstep = c.misstep;
    std::filesystem::remove(Stored());
    faulty_.received.clear();
    other_.received.clear();
    const size_t logFrom = LogBytes().size();
    testing::ExpectedProgramFaults faults;
    Send(other_, "DOWNLOAD PROGRAM 7\r");
    Send(faulty_, c.sent);
    ASSERT_TRUE(StepUntil([&] { return other_.received.size() > 1000; }, 20000, 1));
    if (c.misstep.in != kPhaseSendLine) Send(faulty_, "BAD\r");
    // The other machine's download goes on whole.
    EXPECT_TRUE(StepUntil([&] { return other_.received == tape; }, 20000, 1)) << other_.received.size();
    ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 20000, 1)) << LogBytes().substr(logFrom);
    const std::string log = LogBytes().substr(logFrom);
    const size_t times = c.misstep.twice ? 2 : 1;
    EXPECT_EQ(CountInLog(std::string("P_Port:005 (Burny) ") + c.logged + "\r\n"), times) << log;
    // The dialogue's time-out step ended the transfer, but no time-out
    // happened: the log names none.
    EXPECT_EQ(log.find("Timeout"), std::string::npos) << log;
    EXPECT_EQ(faults.texts, std::vector<std::string>(times, std::string("P_Port:005 (Burny) ") + c.logged));
    if (c.misstep.in == kPhaseSendLine) {
      // The lines before the one the fault met, and no end of tape.
      EXPECT_EQ(faulty_.received.rfind("N0 G01 X100 Y200\r\nN1 G01 X100 Y200\r\nN2 G01 X100 Y200\r\n", 0), 0u);
      EXPECT_EQ(faulty_.received.find('\x04'), std::string::npos);
      EXPECT_EQ(faulty_.received.find("N4"), std::string::npos);
    }
    if (c.stored) {
      EXPECT_EQ(testing::ReadFileBytes(Stored()), c.stored);
    } else {
      EXPECT_FALSE(std::filesystem::exists(Stored()));
    }
    EXPECT_EQ(server_->port(kFirstPort).Phase, kPhaseIdle);
    EXPECT_EQ(server_->port(kFirstPort).FileNumber, kNoFile);
  }
  // The port serves its machine as ever.
  gMisstep = {};
  faulty_.received.clear();
  Send(faulty_, "DOWNLOAD PROGRAM 7\r");
  EXPECT_TRUE(StepUntil([&] { return faulty_.received == tape; }, 20000, 1));
}

// A dialogue that slips on an upload request straight into a phase of a
// download or of an upload's end, or into a phase no row names, is caught
// at the end of its step: the transfer ends as a refused change, nothing is
// logged as sent or timed out, and the port serves its machine again.
TEST_F(PhaseFaultTest, ASlipOnAnUploadRequestIsAFault) {
  struct Case {
    int16_t to;
    const char* logged;
  } cases[] = {
      {kPhaseSendLine, "**** Unexpected Phase Change: Burny Port from Phase 2 to Phase 13, Transfer Ended"},
      {kPhaseTransferEnd, "**** Unexpected Phase Change: Burny Port from Phase 2 to Phase 9, Transfer Ended"},
      {99, "**** Unexpected Phase Change: Burny Port from Phase 2 to Phase 99, Transfer Ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    gSlip = c.to;
    const size_t logFrom = LogBytes().size();
    testing::ExpectedProgramFaults faults;
    Send(faulty_, "UPLOAD PROGRAM SLIP\r");
    ASSERT_TRUE(StepUntil([&] { return !faults.texts.empty() && server_->state().ActiveCount == 0; }, 20000, 1))
        << LogBytes().substr(logFrom);
    const std::string log = LogBytes().substr(logFrom);
    EXPECT_EQ(faults.texts, std::vector<std::string>{std::string("P_Port:005 (Burny) ") + c.logged});
    EXPECT_EQ(CountInLog(std::string("P_Port:005 (Burny) ") + c.logged + "\r\n"), 1u) << log;
    EXPECT_EQ(log.find("Sent Program"), std::string::npos) << log;
    EXPECT_EQ(log.find("Timeout"), std::string::npos) << log;
    EXPECT_EQ(server_->port(kFirstPort).Phase, kPhaseIdle);
    EXPECT_EQ(server_->port(kFirstPort).FileNumber, kNoFile);
  }
  gSlip = 0;
  const std::string tape = LongTape() + "\x04";
  faulty_.received.clear();
  Send(faulty_, "DOWNLOAD PROGRAM 7\r");
  EXPECT_TRUE(StepUntil([&] { return faulty_.received == tape; }, 20000, 1));
}

// What must hold of a port in each phase, broken one at a time part way
// through a transfer: the port's file closed under it, or the port put in a
// phase that cannot be. Each is a fault of the server, caught at the port's
// next turn before its dialogue runs: the transfer ends and the port serves
// its machine again.
TEST_F(PhaseFaultTest, EveryBrokenStateOfAPhaseIsAFault) {
  struct Case {
    bool upload;      // an upload under way, else a download
    bool closeFile;   // its file closed under it
    int16_t phase;    // the phase the port is put in
    const char* broken;
  } cases[] = {
      {true, true, kPhaseUploadOpen, "Receiving without an Upload File"},
      {true, true, kPhaseTransferEnd, "Receiving without an Upload File"},
      {true, true, kPhaseReceiveLines, "Receiving without an Upload File"},
      {true, true, kPhaseLinesAdded, "Receiving without an Upload File"},
      {false, true, kPhaseTapeOpen, "no File open"},
      {false, true, kPhaseSendLine, "no File open"},
      {false, true, kPhaseSendAgain, "Sending without a Tape"},
      {false, true, kPhaseAwaitReply, "Sending without a Tape"},
      {true, false, kPhaseIdle, "Transfer Mode 1 before a Request"},
      {false, false, kPhaseIdle, "Transfer Mode 2 before a Request"},
      // Phases of other dialogues: no step of a Burny port serves them.
      {true, false, kPhaseNegativeReply, "a Phase no Dialogue of its Type has"},
      {false, false, kPhaseAwaitAnswer, "a Phase no Dialogue of its Type has"},
      {true, false, kPhaseRejectLine, "a Phase no Dialogue of its Type has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.phase) + (c.upload ? " upload" : " download"));
    std::filesystem::remove(Stored());
    const size_t logFrom = LogBytes().size();
    faulty_.received.clear();
    PortRecord& p = server_->port(kFirstPort);
    Send(faulty_, c.upload ? "UPLOAD PROGRAM FAULT\rL1\r" : "DOWNLOAD PROGRAM 7\r");
    ASSERT_TRUE(StepUntil(
        [&] {
          return p.FileNumber != kNoFile && (c.upload ? p.Phase == kPhaseReceiveLines || p.Phase == kPhaseLinesAdded
                                                      : p.Phase == kPhaseSendLine || p.Phase == kPhaseSendAgain);
        },
        20000, 1))
        << LogBytes().substr(logFrom);
    testing::ExpectedProgramFaults faults;
    if (c.closeFile) server_->CloseTransferFile(kFirstPort);
    p.Phase.Reset(c.phase);
    ASSERT_TRUE(StepUntil([&] { return !faults.texts.empty() && server_->state().ActiveCount == 0; }, 20000, 1))
        << LogBytes().substr(logFrom);
    const std::string logged = std::string("P_Port:005 (Burny) **** Broken Port State: Burny Port in Phase ") +
                               std::to_string(c.phase) + ", " + c.broken + ", Transfer Ended";
    EXPECT_EQ(faults.texts, std::vector<std::string>{logged});
    EXPECT_EQ(CountInLog(logged + "\r\n"), 1u) << LogBytes().substr(logFrom);
    EXPECT_EQ(p.Phase, kPhaseIdle);
    EXPECT_EQ(p.FileNumber, kNoFile);
    Step(500);
  }
  const std::string tape = LongTape() + "\x04";
  faulty_.received.clear();
  Send(faulty_, "DOWNLOAD PROGRAM 7\r");
  EXPECT_TRUE(StepUntil([&] { return faulty_.received == tape; }, 20000, 1));
  std::filesystem::remove(Stored());
}

// A claim broken while its port serves a machine is caught at the port's
// next turn, though the checks are skipped while the port stays as it was:
// part way through a tape, and while the port waits, its state unchanged
// from turn to turn, for the rest of a request's name. The fault is
// reported once, the claim is set to what the port is, and the machine gets
// its tape whole.
TEST_F(PhaseFaultTest, AClaimBrokenWhileAMachineIsServedIsAFault) {
  struct Case {
    const char* name;
    void (*breakClaim)(RequestClaim& claim);
    const char* breach;
  } cases[] = {
      {"the line's quiet held", [](RequestClaim& c) { c.lastInputMs = 0; }, "Kept holding the line's quiet"},
      {"characters counted", [](RequestClaim& c) { c.received = 3; }, "Kept holding the line's quiet"},
      {"a trial's request held", [](RequestClaim& c) { c.heard = "DOWNLOAD PROGRAM 7\r"; },
       "Kept holding a dialogue's trial"},
      {"characters withheld", [](RequestClaim& c) { c.withheld = 2; }, "Kept holding a dialogue's trial"},
      {"a request to yield to", [](RequestClaim& c) { c.yielded = "DOWNLOAD"; }, "Kept holding a request it yields to"},
      {"a trial on a network port",
       [](RequestClaim& c) {
         c.state = ClaimState::kOnTrial;
         c.type = kMachineBurny;
         c.heard = "D";
         c.received = 1;
       },
       "On Trial without a Single Line's Dialogue"},
  };
  struct Moment {
    const char* name;
    // What the machine sends before the claim is broken, and after.
    const char* before;
    const char* after;
    // The port has got this far when the claim is broken.
    std::function<bool()> reached;
  } moments[] = {
      {"part way through a tape", "DOWNLOAD PROGRAM 7\r", "", [this] { return faulty_.received.size() > 1000; }},
      {"awaiting the rest of a name", "DOWNLOAD PROGRAM 7", "\r",
       [this] { return server_->port(kFirstPort).Phase == kPhaseRecognised; }},
  };
  const std::string tape = LongTape() + "\x04";
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      testing::ExpectedProgramFaults faults;
      faulty_.received.clear();
      Send(faulty_, moment.before);
      ASSERT_TRUE(StepUntil(moment.reached, 20000, 1));
      ASSERT_EQ(server_->port(kFirstPort).Claim.state, ClaimState::kKept);
      ASSERT_TRUE(faults.texts.empty());
      c.breakClaim(server_->port(kFirstPort).Claim);
      server_->Tick();
      EXPECT_EQ(faults.texts, std::vector<std::string>{std::string("P_Port:005 (Burny) ") + kClaimFaultMark +
                                                       "Burny Port, " + c.breach});
      EXPECT_EQ(server_->port(kFirstPort).Claim.state, ClaimState::kKept);
      if (*moment.after) Send(faulty_, moment.after);
      EXPECT_TRUE(StepUntil([&] { return faulty_.received == tape; }, 20000, 1)) << faulty_.received.size();
      EXPECT_EQ(faults.texts.size(), 1u);
      ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 20000, 1));
    }
  }
}

}  // namespace
}  // namespace korv::dnctest
