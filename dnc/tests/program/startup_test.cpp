// The DNC server's start-up: the serial lines with the offer of another
// port, the fatal checks, the TCP layout and the second instance.
#include <signal.h>

#include <chrono>
#include <thread>

#include "dnc/program/frm_dnc_status.h"
#include "dnc/tests/program/yarlow_fixture.h"
#include "platform/forms/app.h"
#include "platform/comm/serial_port.h"
#include "platform/forms/instances.h"
#include "platform/process/process.h"
#include "platform/win/test_hooks.h"
#include "platform/testing/started_program.h"

namespace korv::yarlowtest {
namespace {

using StartupTest = YarlowFixture;

// The pseudo-terminal for COM1 is made before StartProgram because the start-up opens the
// configured port at once; a missing port would lead to the offers and boxes tested further down.
TEST_F(StartupTest, SingleOnAPtyOpensCom1AndShowsTheQuietServer) {
  MakePty(1);
  UseSettings("single.ini");
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(main().Visible());
  EXPECT_EQ(main().lblStatus.Caption(), "Line is Quiet, Waiting for first Request.");
  EXPECT_EQ(main().Caption(), "DNC Server - Inactive - 08:09");  // 10 s: an even second
  EXPECT_EQ(main().txtSettings0.Text(), "Port Opened COM1:9600,N,8,1");
  EXPECT_EQ(main().txtActivePorts.Text(), "Number of Active Ports:  0");
  EXPECT_EQ(main().txtMachineName.Text(), "Auto Detect");
  EXPECT_TRUE(main().tray().Shown());
  EXPECT_EQ(main().tray().IconName(), "icoInactive");
  EXPECT_EQ(main().tray().Tip(), "DNC Server");
  // Manual mode is on: Send and Receive are offered; what needs the line
  // off waits for OFF Line.
  EXPECT_TRUE(main().cmdSend.Enabled());
  EXPECT_TRUE(main().cmdReceive.Enabled());
  EXPECT_FALSE(main().cmdClose.Enabled());
  EXPECT_FALSE(main().cmdOptions.Enabled());
  EXPECT_EQ(main().cmdOnOffLine.Caption(), "ON Li&ne");
  EXPECT_TRUE(main().frameManual.Visible());
  EXPECT_FALSE(main().frameSecondary.Visible());
  // Lines count from 0: 0 is the primary line here, and the twin test asks for 1 to reach COM2.
  EXPECT_TRUE(server().SerialLineOpen(0));
  EXPECT_NE(LogBytes().find("**** PROGRAM STARTS **************"), std::string::npos);
  // A successful start leaves CommsModify=False in the settings. The table of missing ports below
  // shows what that value does: the next start no longer offers another port when the configured
  // one is missing.
  EXPECT_NE(SettingsBytes().find("CommsModify=False"), std::string::npos);
  // This title is not the main form's caption, which changes with mode and activity. The
  // second-instance test uses the same fixed title to tell that a running copy is up.
  EXPECT_TRUE(FindWindowByTitle("Orvane DNC Server"));
  EXPECT_TRUE(driver_->Failures().empty());
}

// Both pseudo-terminals must exist before the start, since a twin set-up whose secondary device is
// missing ends instead of running.
TEST_F(StartupTest, TwinOpensBothLinesAndMultiplexerModesUseTheZidiTitle) {
  MakePty(1);
  MakePty(2);
  UseSettings("twin.ini");
  ASSERT_TRUE(StartProgram());
  // Index 1 is the secondary line's settings box, filled with that line's own port and parameters.
  EXPECT_EQ(main().txtSettings1.Text(), "Port Opened COM2:4800,E,7,1");
  EXPECT_TRUE(server().SerialLineOpen(1));
  EXPECT_TRUE(main().frameSecondary.Visible());
  EXPECT_TRUE(main().frameMultiUser.Visible());
  EXPECT_FALSE(main().frameManual.Visible());
  EXPECT_EQ(main().Caption(), "ZIDI Server - Inactive - 08:09");
  driver_->Press(main().cmdStatus);
  EXPECT_TRUE(program_->status.Visible());
  EXPECT_TRUE(program_->status.framePort1.Visible());
  EXPECT_TRUE(driver_->Failures().empty());
}

// Checks how two multiplexed lines are laid out in the status window, then uses the same running
// server to check the question asked on closing with a port active.
TEST_F(StartupTest, Aline900DualMultiplexerShowsEveryPortInTheStatusWindow) {
  MakePty(1);
  MakePty(2);
  UseSettings("aline900dual.ini");
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(main().Caption(), "ZIDI Server - Inactive - 08:09");
  EXPECT_TRUE(server().SerialLineOpen(0));
  EXPECT_TRUE(server().SerialLineOpen(1));
  EXPECT_FALSE(main().frameManual.Visible());
  EXPECT_FALSE(main().cmdSend.Enabled());

  FrmDncStatus& status = program_->status;
  driver_->Press(main().cmdStatus);
  ASSERT_TRUE(status.Visible());
  EXPECT_EQ(status.Caption(), "ZIDI Server Status");
  EXPECT_EQ(status.lblStatMachine0.Caption(), "ALINE900");
  EXPECT_EQ(status.lblStatMode0.Caption(), "Multiplexer Host");
  // Each line has a list of its own with 24 rows, so a port's row depends on its number within its
  // line, not on its number in the server.
  ASSERT_EQ(status.lstMultiplexer0.ListCount(), 24);
  ASSERT_EQ(status.lstMultiplexer1.ListCount(), 24);
  EXPECT_EQ(status.lstMultiplexer0.List(0), "001 ZIDI     Host Port");
  EXPECT_TRUE(status.frameMultiplexer1.Visible());
  // A Burny on local port 7 of the secondary line.
  server().ShowPortActivity(static_cast<int16_t>(server().state().PortCount[0] + 7), "Idle");
  // The server numbers ports through both lines: with 24 on the primary, local port 7 of the
  // secondary is 24 + 7 = 31. The list counts from 0, so that port is row 6. Only the first nine
  // characters are compared, which leaves out the activity text.
  EXPECT_EQ(status.lstMultiplexer1.List(6).substr(0, 9), "007 Burny");
  driver_->Press(status.Close);
  EXPECT_FALSE(status.Visible());

  // No machine is connected to port 2; setting its mode and adding it to the active ports is
  // enough to make the server count it, as the caption shows.
  server().port(2).TransferMode = kModeTransmitting;
  server().AddActivePort(2);
  EXPECT_EQ(main().Caption(), "ZIDI Server - Active: 1");
  // The answer is queued before Close because the box comes up, and takes its answer, while Close
  // runs. No must leave the program running, which Ended() checks.
  ScriptMessageBoxAnswer(kAnswerNo);
  driver_->Close(main());
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].caption, "Closing ZIDI Server");
  EXPECT_FALSE(Ended());
  // Reports each failure with its own text, where a check on an empty list would only say that
  // there were some.
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

// No pseudo-terminal is made, so the start can succeed only if the TCP layout needs no serial
// port.
TEST_F(StartupTest, WifiShowsTheTcpLayoutWithoutOpeningSerialLines) {
  UseSettings("wifi.ini");
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(main().WiFiOn.Visible());
  EXPECT_FALSE(main().framePrimary.Visible());
  EXPECT_FALSE(server().SerialLineOpen(0));
  EXPECT_EQ(main().lblStatus.Caption(), "Line is Quiet, Waiting for first Request.");
}

// The configured port is missing: what the operator is offered and what
// becomes of the settings and the program.
struct MissingPortCase {
  const char* name;
  std::string settings;
  // The COM numbers that get a pseudo-terminal; a configured port not listed here is a missing
  // one.
  std::vector<int> ptys;
  // Answers in the order the boxes come up, one for each entry of messages.
  std::vector<int> answers;
  // What StartProgram must return: true where the server comes up, false where the start-up ends.
  bool runs;
  // All the boxes expected, in order; {device} is filled in when the case runs.
  std::vector<std::string> messages;
  // Text the log must contain; empty where the case does not check the log. settingsHas works the
  // same way on the settings file.
  std::string logLine;
  std::string settingsHas;
};

// The box of a port that cannot be opened; {device} stands for the device
// the port is mapped to.
constexpr const char* kCom1Unavailable =
    "DNC is unable to start because COM1 ({device}) is unavailable for DNC. Please close any applications using this "
    "port and try again.";
constexpr const char* kCom2Unavailable =
    "DNC is unable to start because COM2 ({device}) is unavailable for DNC. Please close any applications using this "
    "port and try again.";

// Runs each case as a start of its own. A missing port leads to an offer of each other port in
// turn, then to the fatal box; a port number that is not valid shows no box and is only logged.
TEST_F(StartupTest, MissingOrBadPortsOfferAnotherOrEnd) {
  // The text ends inside [Comms], so a case can add a key such as CommsModify=False to that
  // section before it opens [TwinComm]. Moving CommPort=1 or adding a section at the end would
  // break those cases.
  const std::string twinHead = "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=twin\r\n[Comms]\r\nSettings=9600,N,8,1\r\nCommPort=1\r\n";
  std::vector<MissingPortCase> cases = {
      {"yes takes the offered port", "[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n", {2}, {kAnswerYes}, true,
       {"COM1 is unavailable or in use. Use COM2 instead?"}, "", "CommPort=2"},
      {"no to every port ends", "[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n", {2, 3},
       {kAnswerNo, kAnswerNo, kAnswerOk}, false,
       {"COM1 is unavailable or in use. Use COM2 instead?", "COM1 is unavailable or in use. Use COM3 instead?",
        kCom1Unavailable},
       "**** Unable to configure Primary COM Port", ""},
      // An adapter that is not plugged in, and no other port to offer: the
      // box and the log name the port and its device.
      {"a missing device and no other port", "[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n", {},
       {kAnswerOk}, false, {kCom1Unavailable}, std::string("**** ") + kCom1Unavailable, ""},
      {"without CommsModify it cannot start", "[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\nCommsModify=False\r\n", {2}, {kAnswerOk}, false,
       {kCom1Unavailable}, std::string("**** ") + kCom1Unavailable, "CommPort=1"},
      {"a missing secondary device and no other port", twinHead + "[TwinComm]\r\nCommPort=2\r\n", {1}, {kAnswerOk},
       false, {kCom2Unavailable}, std::string("**** ") + kCom2Unavailable, ""},
      {"invalid primary", "[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=7\r\n", {1}, {}, false, {}, "**** Invalid Primary COM Port", ""},
      {"invalid secondary", twinHead + "[TwinComm]\r\nCommPort=0\r\n", {1, 2}, {}, false, {},
       "**** Invalid Secondary COM Port", ""},
      {"secondary equal to primary", twinHead + "CommsModify=False\r\n[TwinComm]\r\nCommPort=1\r\n", {1, 2}, {kAnswerOk}, false,
       {"DNC is unable to open COM1 as the Secondary Port because DNC is already using it as the Primary Port. "
        "Please contact Orvane."},
       "", ""},
      {"secondary equal to primary offers the others", twinHead + "[TwinComm]\r\nCommPort=1\r\n", {1, 3}, {kAnswerYes},
       true, {"COM1 is unavailable or in use. Use COM3 instead?"}, "", "CommsModify=False"},
  };
  for (const MissingPortCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Two cases in a row expect the same log line about COM1, so a log kept from the first would
    // let the second pass without writing anything.
    std::filesystem::remove(DriveC() / "vendrake" / "YARLOW.LOG");
    // Ports of the case before must not stay: the second case has COM2 and COM3, and either would
    // be offered in the third, which expects no offer at all.
    devices_.clear();
    for (int com : c.ptys) MakePty(com);
    MapDevices();
    // The device of the port the box names ("COMn ({device})").
    auto withDevice = [](std::string text) {
      const size_t at = text.find("{device}");
      // The mark is 8 characters long, and the port's digit stands 3 before it: in "COM1
      // ({device})" these are the digit, a space and the bracket. This reads one digit, so it
      // serves COM1 to COM9. A text without the mark comes back unchanged.
      if (at != std::string::npos) text.replace(at, 8, SerialDevicePath(text[at - 3] - '0'));
      return text;
    };
    WriteSettings(c.settings);
    // Queued before the start, since the boxes come up inside StartProgram.
    for (int a : c.answers) ScriptMessageBoxAnswer(a);
    // A plain EXPECT, so one failing case does not keep the rest of the table from running.
    EXPECT_EQ(StartProgram(), c.runs);
    std::vector<std::string> messages;
    for (const std::string& text : c.messages) messages.push_back(withDevice(text));
    // Compares the whole list, so an extra box, a missing one or a wrong order fails as well as a
    // wrong text.
    EXPECT_EQ(MessageTexts(), messages);
    if (!c.logLine.empty()) {
      EXPECT_NE(LogBytes().find(withDevice(c.logLine)), std::string::npos) << LogBytes();
    }
    if (!c.settingsHas.empty()) {
      EXPECT_NE(SettingsBytes().find(c.settingsHas), std::string::npos) << SettingsBytes();
    }
    std::vector<std::string> failures = driver_->Failures();
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
}

// Ends the first instance however the test leaves, so it never outlives
// the test (it would keep whatever descriptors the test inherited).
struct KillAtExit {
  // A reference, not a copy: a test that has already reaped the program resets its optional, and
  // the guard then does nothing.
  std::optional<ChildProcess>& child;
  ~KillAtExit() {
    if (child) testing::EndStartedProgram(*child, SIGKILL);
  }
};

TEST_F(StartupTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
  UseSettings("wifi.ini");
  // The qualified name starts the real program in a process of its own; plain StartProgram,
  // further down, is the fixture's and starts the server inside this test.
  std::optional<ChildProcess> first = korv::StartProgram(testing::BinDir() / "yarlow", {});
  // Set before the first ASSERT, which would leave the test early. Being declared after the
  // optional, the guard is also destroyed before it, so its reference still holds.
  KillAtExit guard{first};
  ASSERT_TRUE(first.has_value());
  // The job queue manager's search.
  const std::string why = testing::WaitForProgramTo(first->pid, [] { return FindWindowByTitle("Orvane DNC Server"); });
  // The second start must wait for the first copy's window; begun too early, it might find no
  // other copy to refuse for.
  ASSERT_TRUE(why.empty()) << "the first copy's window did not come: " << why;
  ScriptMessageBoxAnswer(kAnswerOk);
  EXPECT_FALSE(StartProgram());
  std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "DNC Server is already an active task. Please switch to this task.");
  // The mask picks out the critical flag, so other bits in the type, such as those for buttons, do
  // not matter.
  EXPECT_EQ(boxes[0].type & kMsgCritical, static_cast<unsigned>(kMsgCritical));
}

}  // namespace
}  // namespace korv::yarlowtest

namespace korv::yarlowtest {
namespace {

// The program itself, stopped as a service manager stops it, ends as Close
// ends it and exits normally.
TEST_F(StartupTest, TheProgramEndsItsOwnWayOnSigterm) {
  UseSettings("wifi.ini");
  // This test's forms runtime runs under the program's name: it ends, so
  // the program is the only one and starts.
  End();
  RunForms();
  std::optional<ChildProcess> server = korv::StartProgram(testing::BinDir() / "yarlow", {});
  KillAtExit guard{server};
  ASSERT_TRUE(server.has_value());
  const std::string why =
      testing::WaitForProgramTo(server->pid, [&] { return LogBytes().find("PROGRAM STARTS") != std::string::npos; });
  // The log decides, and the wait's reason is only the message. SIGTERM must not go out before the
  // program is up: until a process handles that signal, the system's default action kills it, and
  // there would be no normal exit to check.
  ASSERT_NE(LogBytes().find("PROGRAM STARTS"), std::string::npos) << why;
  ASSERT_EQ(kill(server->pid, SIGTERM), 0);
  std::string hung;
  const WaitResult ended = testing::WaitForStartedProgramToEnd(*server, hung);
  if (ended.status == WaitStatus::kExited) server.reset();  // reaped: nothing left to kill
  // Exited, as opposed to killed by the signal, shows that the program handled SIGTERM itself.
  EXPECT_EQ(ended.status, WaitStatus::kExited) << hung;
  EXPECT_EQ(ended.exitCode, 0);
  const std::string log = LogBytes();
  const std::string last = "DNC SERVER 3.07: **** PROGRAM ENDS ****************\r\n";
  // The last place the line occurs must be the log's length less the line's length, which means
  // nothing was logged after it.
  EXPECT_EQ(log.rfind(last), log.size() - last.size()) << log;
}

}  // namespace
}  // namespace korv::yarlowtest
