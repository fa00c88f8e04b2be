#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dnc/tests/core/dnc_fixture.h"
#include "platform/clock/calendar.h"
#include "platform/testing/program_faults.h"

namespace korv::dnctest {
namespace {

// A phase the port's dialogue serves (the test ports are Lynx ports).
constexpr int16_t kDialoguePhase = kPhaseTakeName;
std::vector<int16_t> gServed;

// Records which port it served; keeps the port where it is.
void RecordingDialogue(DncServer& server, int16_t port) {
  if (server.port(port).Phase == kDialoguePhase) gServed.push_back(port);
}

// Phases of the stepping dialogue, Lynx phases it gives meanings of its
// own: a port goes through kSteps one phase a turn and then waits; a port
// in kRoundA or kRoundB goes round between them for ever without a word
// from its machine; a port in kAwaitInput waits until its machine has said
// something.
constexpr int16_t kSteps[] = {kPhaseRecognised, kPhaseTakeName, kPhaseNotServed, kPhaseUploadExists};
constexpr int16_t kFirstStep = kSteps[0], kLastStep = kSteps[3];
constexpr int16_t kRoundA = kPhaseLinesAdded, kRoundB = kPhaseRejectLine, kAwaitInput = kPhaseAwaitAnswer,
                  kHeard = kPhaseNegativeReply;
std::vector<std::pair<int16_t, int16_t>> gTurns;

void SteppingDialogue(DncServer& server, int16_t port) {
  PortRecord& p = server.port(port);
  gTurns.emplace_back(port, p.Phase);
  const int16_t* step = std::find(std::begin(kSteps), std::end(kSteps), p.Phase);
  if (step != std::end(kSteps) && p.Phase != kLastStep) {
    p.Phase = step[1];
  } else if (p.Phase == kRoundA || p.Phase == kRoundB) {
    p.Phase = p.Phase == kRoundA ? kRoundB : kRoundA;
  } else if (p.Phase == kAwaitInput && !p.InputText.empty()) {
    p.Phase = kHeard;
  }
}

long TurnsOf(int16_t port) {
  return std::count_if(gTurns.begin(), gTurns.end(), [port](const auto& turn) { return turn.first == port; });
}

class SchedulerTest : public DncFixture {
 protected:
  void LoadMulti() {
    WriteSettings(
        "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nControlChar=35\r\nSwitchType=ALINE900\r\n"
        "Port2=Lynx\r\nPort3=Lynx\r\nPort4=Lynx\r\nPort5=Lynx\r\n");
    ASSERT_TRUE(Load());
    server_->RegisterDialogue(kMachineLynx, &RecordingDialogue);
    gServed.clear();
  }
  void Activate(int16_t n, int16_t phase) {
    PortRecord& p = server_->port(n);
    p.TransferMode = kModeTransmitting;
    p.Phase.Reset(phase);
    server_->AddActivePort(n);
  }
};

TEST_F(SchedulerTest, OneTickServesFromTheIndexToTheEndOfTheList) {
  LoadMulti();
  Activate(2, kDialoguePhase);
  Activate(3, kDialoguePhase);
  Activate(4, kDialoguePhase);
  server_->state().ActiveIndex = 2;
  server_->Tick();
  EXPECT_EQ(gServed, (std::vector<int16_t>{3, 4}));
  gServed.clear();
  server_->Tick();
  EXPECT_EQ(gServed, (std::vector<int16_t>{2, 3, 4}));
  EXPECT_EQ(server_->schedulerIntervalMs(), kBusyIntervalMs);
}

// A tick goes on walking the list in the same round-robin order while its
// walks move ports on, and ends once every port waits.
TEST_F(SchedulerTest, ATickWalksUntilEveryPortWaits) {
  LoadMulti();
  server_->RegisterDialogue(kMachineLynx, &SteppingDialogue);
  gTurns.clear();
  for (int16_t n : {2, 3, 4}) Activate(n, kFirstStep);
  loop_.AdvanceClock(kBusyIntervalMs + 10);
  std::vector<std::pair<int16_t, int16_t>> expected;
  for (int16_t phase : kSteps) {
    for (int16_t n : {2, 3, 4}) expected.emplace_back(n, phase);
  }
  EXPECT_EQ(gTurns, expected);
  // Waiting, they are walked once a tick.
  gTurns.clear();
  loop_.AdvanceClock(kBusyIntervalMs);
  EXPECT_EQ(gTurns, (std::vector<std::pair<int16_t, int16_t>>{{2, kLastStep}, {3, kLastStep}, {4, kLastStep}}));
}

// Steps that move a port on without a word from its machine are walked for
// the tick's budget, then wait for the next tick; the other ports have
// their turn in every walk.
TEST_F(SchedulerTest, ATickEndsWhenItsBudgetIsSpent) {
  LoadMulti();
  server_->RegisterDialogue(kMachineLynx, &SteppingDialogue);
  gTurns.clear();
  Activate(2, kRoundA);
  Activate(3, kAwaitInput);
  // Up to the instant before the second tick.
  loop_.AdvanceClock(2 * kBusyIntervalMs - 1);
  const long oneTick = TurnsOf(2);
  EXPECT_GT(oneTick, 1);
  EXPECT_LE(oneTick, kTickBudgetMs + 1);
  EXPECT_EQ(TurnsOf(3), oneTick);
  loop_.AdvanceClock(1);
  EXPECT_GT(TurnsOf(2), oneTick) << "the next tick walks again";
}

// A port waiting for its machine among other waiting ports is walked as
// soon as its machine speaks, not at the next tick.
TEST_F(SchedulerTest, InputWakesTheScheduler) {
  LoadMulti();
  server_->RegisterDialogue(kMachineLynx, &SteppingDialogue);
  for (int16_t n : {2, 3, 4}) Activate(n, kAwaitInput);
  loop_.AdvanceClock(kBusyIntervalMs);
  server_->AppendPortInput(3, "R");
  loop_.AdvanceClock(1);
  EXPECT_EQ(server_->port(3).Phase, kHeard);
  EXPECT_EQ(server_->port(2).Phase, kAwaitInput);
}

TEST_F(SchedulerTest, APortThatCouldNotSendKeepsTheLine) {
  LoadMulti();
  Activate(2, kPhaseSendThenNext);  // no serial line open: the send finds no room
  server_->port(2).OutputText = "X";
  server_->port(2).NextPhase = kDialoguePhase;
  Activate(3, kDialoguePhase);
  server_->Tick();
  EXPECT_TRUE(gServed.empty());
  EXPECT_EQ(server_->state().ActiveIndex, 1);
  server_->Tick();
  EXPECT_TRUE(gServed.empty());
  EXPECT_EQ(server_->port(2).Phase, kPhaseSendThenNext);
}

TEST_F(SchedulerTest, ReleasesKeepTheActiveListConsistent) {
  LoadMulti();
  std::vector<int16_t> ports;
  for (int16_t n = 1; n <= kMaxPorts; ++n) {
    ports.push_back(n);
    Activate(n, kDialoguePhase);
  }
  EXPECT_EQ(server_->state().ActiveCount, kMaxPorts);
  server_->AddActivePort(7);  // a full list takes no more
  EXPECT_EQ(server_->state().ActiveCount, kMaxPorts);
  std::mt19937 random(7);
  std::shuffle(ports.begin(), ports.end(), random);
  for (size_t k = 0; k < ports.size(); ++k) {
    const DncHostState& s = server_->state();
    int16_t position = 0;
    for (int16_t i = 1; i <= s.ActiveCount; ++i) {
      if (s.ActivePorts[static_cast<size_t>(i)] == ports[k]) position = i;
    }
    ASSERT_GT(position, 0);
    server_->DeactivatePort(position);
    EXPECT_EQ(s.ActiveCount, static_cast<int16_t>(kMaxPorts - k - 1));
    EXPECT_EQ(server_->port(ports[k]).TransferMode, kModeInactive);
    for (int16_t i = 1; i <= s.ActiveCount; ++i) {
      EXPECT_NE(server_->port(s.ActivePorts[static_cast<size_t>(i)]).TransferMode, kModeInactive);
    }
  }
  EXPECT_EQ(server_->schedulerIntervalMs(), kIdleIntervalMs);
  EXPECT_EQ(host_.status.back(), "Line is Idle, Waiting for Request.");
}

TEST_F(SchedulerTest, TimeoutClock) {
  struct Case {
    LocalDateTime start;
    float timeout;
    int elapsedMs;
    bool timedOut;
  } cases[] = {
      {{2011, 1, 5, 23, 59, 59, 0}, 2.5f, 3000, true},  // across midnight: 3 s, not a negative time
      {{2011, 1, 5, 23, 59, 59, 0}, 3.5f, 3000, false},
      {{2011, 1, 5, 8, 0, 0, 0}, 3.0f, 3000, false},  // equal is not yet a time-out
      {{2011, 1, 5, 8, 0, 0, 0}, 0.0f, 90000, false},  // 0 never times out
      {{2011, 1, 5, 8, 0, 0, 0}, 5.0f, 5001, true},
  };
  for (const Case& c : cases) {
    TestClock clock(c.start);
    PollLoop loop;
    DncServer server(loop, host_);
    server.ResetPortTimer(1);
    server.port(1).Timeout = c.timeout;
    loop.AdvanceClock(c.elapsedMs);
    EXPECT_EQ(server.PortTimedOut(1), c.timedOut) << c.start.hour << " " << c.timeout << " " << c.elapsedMs;
  }
}

// A step of the time of day is no time passing: the port's wait runs on
// the steady clock, whichever way the time of day jumps, and a wait whose
// time has passed ends even while the time of day stands.
TEST_F(SchedulerTest, ClockStepsNeitherEndNorStretchAWait) {
  struct Case {
    const char* what;
    int wallStepSeconds;  // the time of day jumps by this as the wait begins
    bool wallRuns;        // the time of day moves on with the steady clock
    int elapsedMs;
    bool timedOut;
  } cases[] = {
      {"daylight saving forward", 3600, true, 1000, false},
      {"daylight saving back", -3600, true, 1000, false},
      {"a time server's correction into the next day", 16 * 3600, true, 4000, false},
      {"forward, then the wait's time passes", 3600, true, 5001, true},
      {"back, then the wait's time passes", -3600, true, 5001, true},
      {"the time of day stands still", 0, false, 5001, true},
      {"the time of day stands still, not yet", 0, false, 4999, false},
  };
  for (const Case& c : cases) {
    TestClock clock(kFixtureStart);
    PollLoop loop;
    DncServer server(loop, host_);
    server.ResetPortTimer(1);
    server.port(1).Timeout = 5;
    clock.SetLocal(FromCalendarMs(CalendarMs(kFixtureStart) + c.wallStepSeconds * 1000LL));
    const LocalDateTime stepped = clock.Local();
    loop.AdvanceClock(c.elapsedMs);
    if (!c.wallRuns) clock.SetLocal(stepped);
    EXPECT_EQ(server.PortTimedOut(1), c.timedOut) << c.what;
  }
}

// The same through a port's dialogue: a port waiting for its request when
// the time of day jumps an hour on keeps its five seconds.
TEST_F(SchedulerTest, AClockStepDuringRecognitionLeavesThePortItsTime) {
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Twin\r\n[TwinComm]\r\nPort1=Burny\r\n");
  ASSERT_TRUE(Load());
  server_->Start();
  server_->AppendPortInput(1, "HELLO");
  Step(1000, 50);
  clock_.SetLocal(FromCalendarMs(CalendarMs(clock_.Local()) + 3600 * 1000LL));
  Step(3500, 50);
  EXPECT_EQ(server_->state().ActiveCount, 1) << LogBytes();
  Step(700, 50);
  EXPECT_EQ(server_->state().ActiveCount, 0);
  EXPECT_NE(LogBytes().find("Determine Unknown Dialog Timeout, during Phase  1\r\n"), std::string::npos) << LogBytes();
}

// The request that begins first is served, whatever the recognition order;
// the order decides between requests that begin at one character.
TEST_F(SchedulerTest, RecognitionServesTheRequestThatBeginsFirst) {
  struct Case {
    const char* priority;
    const char* input;
    int16_t type;
    int16_t mode;
    const char* rest;
  } cases[] = {
      {"", "xABSE DOWNLOAD PROGRAM 1\r", kMachineFarley, kModeTransmitting, " DOWNLOAD PROGRAM 1\r"},
      {"Priority1=Farley\r\n", "xDOWNLOAD PROGRAMABSE9\r", kMachineBurny, kModeTransmitting, "ABSE9\r"},
      {"", "DOWNLOAD PROGRAM UPLOAD PROGRAM 5\r", kMachineBurny, kModeTransmitting, " UPLOAD PROGRAM 5\r"},
      {"", "DH 5\r", kMachineEsab500, kModeDirectory, "5\r"},
      {"Priority1=ESAB280\r\n", "DH 5\r", kMachineEsab280, kModeDirectory, " 5\r"},
      {"", "!S\\n", kMachineLynx, kModeTransmitting, "\\n"},
      {"", "nothing here", kMachineDisabled, kModeUnknown, "nothing here"},
  };
  for (const Case& c : cases) {
    WriteSettings(std::string("[Single]\r\n") + c.priority);
    ASSERT_TRUE(Load());
    server_->AppendPortInput(1, c.input);
    server_->Tick();
    const PortRecord& p = server_->port(1);
    EXPECT_EQ(p.MachineType, c.type) << c.input;
    EXPECT_EQ(p.TransferMode, c.mode) << c.input;
    EXPECT_EQ(p.InputText.substr(0, std::string(c.rest).size()), c.rest) << c.input;
  }
}

TEST_F(SchedulerTest, UnrecognisedInputRunsOutTheFiveSecondsOfDetection) {
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Twin\r\n[TwinComm]\r\nPort1=Burny\r\n");
  ASSERT_TRUE(Load());
  server_->Start();
  server_->AppendPortInput(1, "HELLO");
  Step(5000, 50);
  EXPECT_EQ(server_->state().ActiveCount, 1);
  Step(200, 50);
  EXPECT_EQ(server_->state().ActiveCount, 0);
  EXPECT_NE(LogBytes().find("P_Port:001 (Burny) Determine Unknown Dialog Timeout, during Phase  1\r\n"),
            std::string::npos)
      << LogBytes();
  EXPECT_EQ(server_->port(1).InputText, "");
}

TEST_F(SchedulerTest, ReEntryIsLoggedAndServesOn) {
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n");
  ASSERT_TRUE(Load());
  server_->EnterMonitoredSection(0);
  server_->EnterMonitoredSection(0);
  server_->LeaveMonitoredSection(0);
  server_->LeaveMonitoredSection(0);
  EXPECT_EQ(LogBytes(),
            "2011-01-05 08:09:10 DNC SERVER 3.07: **** SYSMON: Re-Entrant Code Detected. (Point: 0 Count: 2)\r\n"
            "           08:09:10 DNC SERVER 3.07: **** SYSMON: Re-Entrant Code Recovered. (Point: 0 Count: 2)\r\n");
  EXPECT_EQ(host_.boxes.beeps, 1);
}

TEST_F(SchedulerTest, DisabledPortsNeverReachADialogue) {
  LoadMulti();
  // Unknown in the settings: type 16, which has no dialogue phase.
  testing::ExpectedProgramFaults faults;
  Activate(9, kDialoguePhase);
  server_->Tick();
  EXPECT_TRUE(gServed.empty());
  EXPECT_EQ(faults.texts, std::vector<std::string>{"P_Port:009 (Disabled) **** Broken Port State: Disabled Port in Phase 3, "
                                                   "a Phase no Dialogue of its Type has, Transfer Ended"});
  EXPECT_EQ(server_->port(9).Phase, kPhaseIdle);
  EXPECT_EQ(server_->state().ActiveCount, 0);
}

// What must hold of a port is checked after every step, in every build: a
// port that breaks it has its transfer ended as a fault of the server, and
// the other ports go on.
TEST_F(SchedulerTest, ABrokenPortIsEndedAndTheOthersGoOn) {
  struct Case {
    const char* name;
    void (*breakPort)(PortRecord& p);
    const char* logged;
  } cases[] = {
      {"a file number without a file", [](PortRecord& p) { p.FileNumber = 7; },
       "Lynx Port in Phase 3, File Number 7 without a File"},
      {"a transfer in the idle phase", [](PortRecord& p) { p.Phase.Reset(kPhaseIdle); },
       "Lynx Port in Phase 1, Transfer Mode 2 before a Request"},
      {"another dialogue's phase", [](PortRecord& p) { p.Phase.Reset(kEsabDirectoryPage); },
       "Lynx Port in Phase 30, a Phase no Dialogue of its Type has"},
  };
  LoadMulti();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectedProgramFaults faults;
    Activate(2, kDialoguePhase);
    Activate(3, kDialoguePhase);
    c.breakPort(server_->port(2));
    gServed.clear();
    server_->Tick();
    server_->Tick();
    EXPECT_EQ(faults.texts,
              std::vector<std::string>{std::string("P_Port:002 (Lynx) **** Broken Port State: ") + c.logged + ", Transfer Ended"});
    EXPECT_NE(LogBytes().find(std::string("P_Port:002 (Lynx) **** Broken Port State: ") + c.logged), std::string::npos);
    EXPECT_EQ(server_->port(2).Phase, kPhaseIdle);
    EXPECT_EQ(server_->port(2).FileNumber, kNoFile);
    EXPECT_EQ(server_->state().ActiveCount, 1);
    EXPECT_NE(std::find(gServed.begin(), gServed.end(), int16_t{3}), gServed.end());
    server_->DeactivatePort(1);
  }
}

TEST_F(SchedulerTest, TimeoutReportTexts) {
  LoadMulti();
  struct Case {
    int16_t mode, phase;
    const char* text;
  } cases[] = {
      {-1, 1, "Unexpected Timeout while Inactive, during Phase  1"},
      {2, 13, "Timeout while Transmitting.. P7, during Phase  13"},
      {4, 2, "Timeout while Deleteing a Tape, during Phase  2"},
      {9, 5, "Invalid Communications Mode Timeout, during Phase  5"},
  };
  for (const Case& c : cases) {
    PortRecord& p = server_->port(2);
    p.TransferMode = c.mode;
    p.Phase.Reset(c.phase);
    p.ProgramName = "P7";
    server_->ReportPortTimeout(2);
    EXPECT_EQ(host_.status.back(), std::string("Lynx ") + c.text);
    EXPECT_NE(LogBytes().find(std::string("P_Port:002 (Lynx) ") + c.text + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace korv::dnctest
