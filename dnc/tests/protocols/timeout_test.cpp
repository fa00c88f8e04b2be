// What each dialogue's time-out step does, by transfer mode and phase: the
// step runs first in the entry, and the step of the phase it chose runs in
// the same call.
#include <gtest/gtest.h>

#include "dnc/protocols/burny.h"
#include "dnc/protocols/burny_iv.h"
#include "dnc/protocols/esab.h"
#include "dnc/protocols/farley.h"
#include "dnc/protocols/lynx.h"
#include "dnc/protocols/manual.h"
#include "dnc/protocols/messer.h"
#include "dnc/protocols/rtu_btr.h"
#include "dnc/protocols/terminal.h"
#include "dnc/protocols/tnc.h"
#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

struct TimeoutCase {
  ServePortFn serve;
  int16_t type;
  int16_t mode;
  int16_t phase;
  const char* input;
  int16_t phaseAfter;
  int16_t nextAfter;    // NextPhase when the step sends something
  const char* output;   // OutputText when the step sends something
  const char* lastLog;  // last log line, nullptr: nothing logged
};

const TimeoutCase kCases[] = {
    // Manual: a receive keeps what came.
    {&ServeManualPort, kMachineManual, 1, 16, "", 12, 0, "", "Timeout while receiving.. P, during Phase  16"},
    {&ServeManualPort, kMachineManual, 2, 15, "", 21, 0, "", "Timeout while Transmitting.. P, during Phase  15"},
    // Burny: an upload is stored as received (with no upload open there
    // is nothing to store).
    {&ServeBurnyPort, kMachineBurny, 1, 16, "", 12, 0, "", "Timeout while receiving.. P, during Phase  16"},
    {&ServeBurnyPort, kMachineBurny, 2, 11, "", 12, 0, "", "Timeout while Transmitting.. P, during Phase  11"},
    {&ServeBurnyPort, kMachineBurny, 0, 1, "", 21, 0, "", "Determine Unknown Dialog Timeout, during Phase  1"},
    {&ServeBurnyIVPort, kMachineBurny4, 1, 16, "", 12, 0, "", "Timeout while receiving.. P, during Phase  16"},
    // A request whose name never ended is refused.
    {&ServeBurnyIVPort, kMachineBurny4, 2, 3, "12", 19, 21, "\x04",
     "Request Refused, Burny4 Download Request without the End of its Name before the Time-out.. 12"},
    {&ServeBurnyPort, kMachineBurny, 1, 3, "AB", 19, 21, "\x04",
     "Request Refused, Burny Upload Request without the End of its Name before the Time-out.. AB"},
    {&ServeNce500Port, kMachineEsab500, 2, 3, "AB", 19, 21, "%% File AB does not exist\r",
     "Request Refused, ESAB500 Download Request without the End of its Name before the Time-out.. AB"},
    {&ServeNce520Port, kMachineEsab520, 1, 3, "AB", 21, 0, "",
     "Request Refused, ESAB520 Upload Request without the End of its Name before the Time-out.. AB"},
    {&ServeFarleyPort, kMachineFarley, 2, 3, "AB", 19, 21, "AAAK01P\r",
     "Request Refused, Farley Download Request without the End of its Name before the Time-out.. AB"},
    {&ServeLynxPort, kMachineLynx, 1, 3, "AB", 21, 0, "",
     "Request Refused, Lynx Upload Request without the End of its Name before the Time-out.. AB"},
    // Lynx: an upload is abandoned, a download finished.
    {&ServeLynxPort, kMachineLynx, 1, 16, "", 21, 0, "", "Abandon on Lynx"},
    {&ServeLynxPort, kMachineLynx, 2, 26, "", 12, 0, "", "Timeout while Transmitting.. P, during Phase  26"},
    {&ServeLynxPort, kMachineLynx, 3, 40, "", 21, 0, "", "Abandon on Lynx"},
    {&ServeLynxPort, kMachineLynx, 5, 40, "", 21, 0, "", "TimeOut while Machine Signing On, during Phase  40"},
    // Farley.
    {&ServeFarleyPort, kMachineFarley, 1, 16, "", 21, 0, "", "Abandon on Farley"},
    {&ServeFarleyPort, kMachineFarley, 2, 15, "", 12, 0, "", "Timeout while Transmitting.. P, during Phase  15"},
    {&ServeFarleyPort, kMachineFarley, 5, 19, "", 21, 0, "", "TimeOut while Machine Signing On, during Phase  19"},
    // Messer: the quiet end, and the closing "!" of a download.
    {&ServeMesserPort, kMachineMesser, 2, 36, "", 12, 0, "", nullptr},
    {&ServeMesserPort, kMachineMesser, 2, 36, "x", 19, 12, "!", nullptr},
    {&ServeMesserPort, kMachineMesser, 1, 36, "", 21, 0, "", "Abandon on Messer"},
    {&ServeMesserPort, kMachineMesser, 2, 3, "", 19, 36, "!",
     "Request Refused, Messer Download Request without the End of its Name before the Time-out.. P"},
    {&ServeMesserPort, kMachineMesser, 1, 16, "", 21, 0, "", "Abandon on Messer"},
    {&ServeMesserPort, kMachineMesser, 3, 40, "", 21, 0, "", "Abandon on Messer"},
    {&ServeMesserPort, kMachineMesser, 0, 1, "", 21, 0, "", "Determine Unknown Dialog Timeout, during Phase  1"},
    // Terminal: DC4 goes out before a release or an abandon.
    {&ServeTerminalPort, kMachineTerminal, 0, 1, "", 19, 21, "\x14", "Determine Unknown Dialog Timeout, during Phase  1"},
    {&ServeTerminalPort, kMachineTerminal, 2, 26, "", 12, 0, "\x14", "Timeout while Transmitting.. P, during Phase  26"},
    {&ServeTerminalPort, kMachineTerminal, 5, 23, "", 19, 20, "\x14", "TimeOut while Machine Signing On, during Phase  23"},
    {&ServeTerminalPort, kMachineTerminal, 5, 33, "Q", 19, 21, "\x14",
     "Request Refused, Terminal Sign-on Request without the End of its Name before the Time-out.. Q"},
        // (Waiting for the identifier empties the name.)
    {&ServeTerminalPort, kMachineTerminal, 1, 3, "", 19, 21, "\x14",
     "Request Refused, Terminal Upload Request without the End of its Name before the Time-out.. "},
    // ESAB: an upload is abandoned at once, a download ends with "%% Line Error".
    {&ServeNce500Port, kMachineEsab500, 1, 16, "", 21, 0, "", "Abandon on ESAB"},
    {&ServeNce500Port, kMachineEsab500, 2, 15, "", 19, 12, "%% Line Error\r", "Timeout while Transmitting.. P, during Phase  15"},
    {&ServeNce520Port, kMachineEsab520, 5, 24, "", 19, 21, "%%Cannot establish UDL link\r", "TimeOut while Machine Signing On, during Phase  24"},
    {&ServeNce280Port, kMachineEsab280, 1, 11, "", 21, 0, "", "Abandon on ESAB"},
    {&ServeNce290Port, kMachineEsab290, 3, 32, "", 21, 0, "", "Timeout while Displaying Directory, during Phase  32"},
    {&ServeNce500Port, kMachineEsab500, 6, 24, "", 21, 0, "", "TimeOut while Machine Signing Off, during Phase  24"},
    // TNC: signing on answers with a block, an upload is abandoned with one.
    {&ServeTnc246Port, kMachineTnc246, 5, 3, "", 19, 21, "\x01Vorn Host Timeout\x17H\x11", "TimeOut while Machine Signing On, during Phase  3"},
    {&ServeTnc410Port, kMachineTnc410, 1, 16, "", 19, 21, "", "Timeout while receiving.. P, during Phase  16"},
    {&ServeTnc246Port, kMachineTnc246, 2, 15, "", 12, 0, "", "Timeout while Transmitting.. P, during Phase  15"},
    {&ServeTnc410Port, kMachineTnc410, 0, 3, "", 21, 0, "", "Determine Unknown Dialog Timeout, during Phase  3"},
    // RTU/BTR: "Host Timeout" in every phase, then the port ends.
    {&ServeRtuBtrPort, kMachineRtuBtr, 5, 35, "", 19, 21, "\x02" "050CHost Timeout2D\x03", "TimeOut while Machine Signing On, during Phase  35"},
};

class TimeoutStepTest : public DncFixture {
 protected:
  void SetUp() override {
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n");
    ASSERT_TRUE(Load());
  }
};

TEST_F(TimeoutStepTest, ByModeAndPhase) {
  for (const TimeoutCase& c : kCases) {
    SCOPED_TRACE(server_->state().MachineTypeNames[c.type] + " mode " + std::to_string(c.mode) + " phase " +
                 std::to_string(c.phase) + " input '" + c.input + "'");
    ResetPortToIdle(server_->port(1));
    PortRecord& p = server_->port(1);
    p.MachineType = c.type;
    p.TransferMode = c.mode;
    p.Phase.Reset(c.phase);
    p.ProgramName = "P";
    p.InputText = c.input;
    p.Timeout = 10;
    server_->ResetPortTimer(1);
    loop_.AdvanceClock(10000);
    c.serve(*server_, 1);
    EXPECT_EQ(p.Phase, c.phase);  // not yet: an elapsed time equal to the time-out is none
    const std::string log = LogBytes();
    loop_.AdvanceClock(100);
    c.serve(*server_, 1);
    EXPECT_EQ(p.Timeout, 0);
    EXPECT_EQ(p.Phase, c.phaseAfter);
    if (c.nextAfter != 0) {
      EXPECT_EQ(p.NextPhase, c.nextAfter);
    }
    if (*c.output) {
      EXPECT_EQ(p.OutputText, c.output);
    }
    const std::string added = LogBytes().substr(log.size());
    if (!c.lastLog) {
      EXPECT_EQ(added, "");
    } else {
      EXPECT_NE(added.find(std::string(") ") + c.lastLog + "\r\n"), std::string::npos) << added;
      EXPECT_EQ(added.substr(added.size() - std::string(c.lastLog).size() - 2), c.lastLog + std::string("\r\n"));
    }
  }
}

// Both Burny dialogues store an upload that ends by time-out as received,
// and log the lines it held.
TEST_F(TimeoutStepTest, ABurnyUploadEndedByTimeOutIsStoredWithItsLinesLogged) {
  const std::filesystem::path folder = DriveC() / "x" / "up";
  std::filesystem::create_directories(folder);
  const struct {
    ServePortFn serve;
    int16_t type;
  } dialogues[] = {{&ServeBurnyPort, kMachineBurny}, {&ServeBurnyIVPort, kMachineBurny4}};
  for (const auto& d : dialogues) {
    SCOPED_TRACE(server_->state().MachineTypeNames[d.type]);
    testing::WriteFileBytes(folder / "p.udl", "THE EARLIER UPLOAD\r\n");
    ResetPortToIdle(server_->port(1));
    PortRecord& p = server_->port(1);
    p.MachineType = d.type;
    p.TransferMode = kModeReceiving;
    p.ProgramName = "P";
    ASSERT_TRUE(server_->OpenUploadAs(1, "c:\\x\\up\\p.udl"));
    ASSERT_TRUE(server_->WriteUploadLine(1, "N1") && server_->WriteUploadLine(1, "N2") &&
                server_->WriteUploadLine(1, "N3"));
    p.Phase.Reset(kPhaseReceiveLines);
    p.Timeout = 10;
    server_->ResetPortTimer(1);
    loop_.AdvanceClock(10100);
    d.serve(*server_, 1);
    EXPECT_EQ(p.Phase, kPhaseFinishUpload);
    EXPECT_TRUE(LogBytes().ends_with(") Timeout while receiving.. P, during Phase  16, storing the 3 lines received\r\n"))
        << LogBytes();
    // The scheduler's next turn of the port stores it.
    server_->AddActivePort(1);
    server_->Tick();
    EXPECT_EQ(testing::ReadFileBytes(folder / "p.udl"), "N1\r\nN2\r\nN3\r\n");
    // And its turn after lets the port go.
    server_->Tick();
    EXPECT_EQ(server_->state().ActiveCount, 0);
  }
}

}  // namespace
}  // namespace korv::dnctest
