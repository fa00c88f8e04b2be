/*
 * Drives the serial line control against a pseudo-terminal whose master end plays the machine. The
 * fixture maps COM7 to the pair's device, and each test opens it through the control as a program
 * would. Bytes and events move only while the poll loop runs, so the tests wait by running it
 * until a condition holds. Modem lines and error counters, which a pseudo-terminal lacks, come
 * from a scripted subclass, and the reading of error marks is checked on its own from a table.
 */
#include "platform/comm/comm_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/events/poll_loop.h"
#include "platform/testing/pty_pair.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

// The flow control characters of XON/XOFF handshaking: the first lets the other side send, the
// second holds it.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// A simulated machine on the far end of a pseudo-terminal pair: the control
// opens COM7, which the drive map points at the pair's device.
class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied before setenv replaces it. Both assignments belong to the if, joined
    // by the comma.
    if (const char* old = std::getenv("KORVALINE_WINDIR")) saved_ = old, hadOld_ = true;
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
    const testing::PtyPair pair = testing::OpenPtyPair();
    master_ = pair.master;
    // Without a pair there is no device to name, so the setup stops before writing the map.
    ASSERT_GE(master_, 0);
    testing::WriteFileBytes(dir_ / "drives.map", "COM7=" + pair.device + "\r\n");
  }
  void TearDown() override {
    // A test that closes the master itself sets it to -1, so that it is not closed twice.
    if (master_ >= 0) close(master_);
    if (hadOld_) setenv("KORVALINE_WINDIR", saved_.c_str(), 1);
    else unsetenv("KORVALINE_WINDIR");
  }

  // A failed ASSERT returns from this helper only: the failure is recorded, but the calling test
  // goes on. The port number is set before opening because an open control refuses to change it.
  void OpenLine(CommControl& control, const std::string& settings, int handshaking) {
    ASSERT_TRUE(control.SetCommPort(7).ok());
    ASSERT_TRUE(control.SetSettings(settings).ok());
    ASSERT_TRUE(control.SetHandshaking(handshaking).ok());
    CommError e = control.SetPortOpen(true);
    ASSERT_TRUE(e.ok()) << e.description;
  }

  void PeerSends(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the line sent until `count` bytes came or 5 s passed.
  std::string PeerReceives(size_t count) {
    std::string got;
    // The control sends from the same loop, so the loop must run while the far end waits. The
    // inner reads go on until nothing is left, which needs a master that does not block.
    loop_.RunUntil(
        [&] {
          char buffer[256];
          ssize_t n;
          while ((n = read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
          return got.size() >= count;
        },
        5000);
    return got;
  }

  // True when the line sends nothing for `ms` of real time (a check of
  // silence, not a wait for a timer).
  bool PeerHearsNothingFor(int ms) {
    // One turn of the loop lets the control send what it is willing to send. After that only the
    // master is watched, and a poll result of 0 means that the whole time passed in silence.
    loop_.RunOnce(0);
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
  }

  // Declared before the loop, so the clock is in place when the loop is built and remains until
  // the loop is gone.
  TestClock clock_;
  PollLoop loop_;
  testing::TempDir dir_;
  int master_ = -1;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(PtyLineTest, CarriesADialogueBothWaysAt9600WithXonXoff) {
  CommControl line(loop_);
  std::vector<int> events;
  std::string received;
  // The handler is set before the line opens, so that no early event is missed.
  line.SetOnComm([&] {
    events.push_back(line.CommEvent());
    if (line.CommEvent() == kCommEvReceive) {
      // As the receive handler does: no further receive events while reading.
      line.SetRThreshold(0);
      received += line.Input();
      line.SetRThreshold(1);
    }
  });
  line.SetRThreshold(1);
  OpenLine(line, "9600,N,8,1", kCommXOnXOff);
  EXPECT_TRUE(line.PortOpen());
  EXPECT_EQ(line.Settings(), "9600,N,8,1");

  termios tio{};
  // On Linux the master end reports the terminal settings of the device, so what the control set
  // can be read here.
  ASSERT_EQ(tcgetattr(master_, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  EXPECT_EQ(cfgetispeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB));
  EXPECT_TRUE(tio.c_iflag & IXON);
  EXPECT_TRUE(tio.c_iflag & IXOFF);
  EXPECT_EQ(tio.c_cc[VSTART], kXon);
  EXPECT_EQ(tio.c_cc[VSTOP], kXoff);

  // Machine to server: a request with a 0xFF byte and a CR LF, bytes as sent.
  PeerSends("DOWNLOAD PROGRAM 12\xFF\r\n");
  // The request is 19 characters, one 0xFF byte and CR LF, 22 bytes in all. The 0xFF must arrive
  // once and unchanged, although terminals can use that value to mark errors.
  ASSERT_TRUE(loop_.RunUntil([&] { return received.size() >= 22; }, 5000)) << received;
  EXPECT_EQ(received, "DOWNLOAD PROGRAM 12\xFF\r\n");
  EXPECT_EQ(events.front(), kCommEvReceive);

  // Server to machine.
  ASSERT_TRUE(line.Output("N10 G01 X100\r\n").ok());
  EXPECT_EQ(PeerReceives(14), "N10 G01 X100\r\n");
  EXPECT_EQ(line.OutBufferCount(), 0);

  // The machine's XOFF holds the output; the byte after it shows it has
  // been taken in.
  received.clear();
  PeerSends(std::string(1, kXoff) + "!");
  // Equality also shows that the XOFF itself was not handed over as data.
  ASSERT_TRUE(loop_.RunUntil([&] { return received == "!"; }, 5000));
  ASSERT_TRUE(line.Output("N20 M02\r\n").ok());
  EXPECT_TRUE(PeerHearsNothingFor(200));
  EXPECT_EQ(line.OutBufferCount(), 9) << "held, not lost";

  PeerSends(std::string(1, kXon));
  EXPECT_EQ(PeerReceives(9), "N20 M02\r\n");
  // The far end can have the bytes before the control has brought its count up to date, so the
  // loop runs on until it is 0.
  EXPECT_TRUE(loop_.RunUntil([&] { return line.OutBufferCount() == 0; }, 5000));

  EXPECT_TRUE(line.SetPortOpen(false).ok());
  EXPECT_FALSE(line.PortOpen());
}

TEST_F(PtyLineTest, SettingsAndHandshakingChangeOnTheOpenLine) {
  CommControl line(loop_);
  OpenLine(line, "1200,N,8,1", kCommNone);
  // Both changes are made with the port open and must reach the device at once, without closing
  // it.
  ASSERT_TRUE(line.SetSettings("4800,E,7,2").ok());
  ASSERT_TRUE(line.SetHandshaking(kCommRTSXOnXOff).ok());
  termios tio{};
  ASSERT_EQ(tcgetattr(master_, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B4800);
  // A pseudo-terminal always keeps 8 data bits without parity bit, so only
  // the rest of the framing shows here.
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & CRTSCTS);
  EXPECT_TRUE(tio.c_iflag & IXON);
  // Input parity checking is the visible trace of the E in the settings, as the parity bit itself
  // does not show.
  EXPECT_TRUE(tio.c_iflag & INPCK);
  EXPECT_EQ(line.Settings(), "4800,E,7,2");
  EXPECT_EQ(line.Handshaking(), kCommRTSXOnXOff);

  ASSERT_TRUE(line.SetHandshaking(kCommNone).ok());
  ASSERT_EQ(tcgetattr(master_, &tio), 0);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  EXPECT_EQ(cfgetospeed(&tio), B4800) << "the rest of the settings stay";
}

TEST_F(PtyLineTest, RefusesWhatTheLineCannotDo) {
  CommControl line(loop_);
  struct {
    const char* settings;
  } badSettings[] = {{"9600,,8,1"}, {",N,8,1"}, {"9600,N,8"}, {"9600,N,8,1,x"}, {"COM1:9600,N,8,1"}, {"14400,N,8,1"}};
  for (const auto& c : badSettings) {
    SCOPED_TRACE(c.settings);
    CommError e = line.SetSettings(c.settings);
    EXPECT_EQ(e.number, kCommErrInvalidValue);
    EXPECT_FALSE(e.description.empty());
  }
  // No settings text has been accepted yet, so this is also the default.
  EXPECT_EQ(line.Settings(), "9600,N,8,1") << "a refused text changes nothing";
  EXPECT_EQ(line.SetHandshaking(4).number, kCommErrInvalidValue);
  EXPECT_EQ(line.SetCommPort(0).number, kCommErrInvalidPort);
  EXPECT_EQ(line.Output("x").number, kCommErrPortNotOpen);

  // A small buffer makes the overflow easy to reach: 10 bytes held and 7 more would be 17 of 16,
  // so the second output is refused and the count stays at 10.
  ASSERT_TRUE(line.SetOutBufferSize(16).ok());
  OpenLine(line, "9600,N,8,1", kCommXOnXOff);
  EXPECT_EQ(line.SetCommPort(8).number, kCommErrWhileOpen);
  EXPECT_EQ(line.SetInBufferSize(64).number, kCommErrWhileOpen);
  // Opening a control that is already open gives the same error as a line held by another control.
  EXPECT_EQ(line.SetPortOpen(true).number, kCommErrPortInUse);

  // A second control cannot take the same line.
  CommControl other(loop_);
  ASSERT_TRUE(other.SetCommPort(7).ok());
  EXPECT_EQ(other.SetPortOpen(true).number, kCommErrPortInUse);

  // Output that does not fit the buffer is refused whole.
  PeerSends(std::string(1, kXoff) + "!");
  // No handler takes the input, so the single character stays in the buffer and shows that the
  // XOFF before it has been processed.
  ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 1; }, 5000));
  ASSERT_TRUE(line.Output("0123456789").ok());
  EXPECT_EQ(line.Output("0123456").number, kCommErrOutputFull);
  EXPECT_EQ(line.OutBufferCount(), 10);
  PeerSends(std::string(1, kXon));
  EXPECT_EQ(PeerReceives(10), "0123456789");

  // A port that maps to no device.
  CommControl missing(loop_);
  // The map is rewritten before this control looks up its port.
  testing::WriteFileBytes(dir_ / "drives.map", "COM9=/nonexistent/tty\n");
  ASSERT_TRUE(missing.SetCommPort(9).ok());
  EXPECT_EQ(missing.SetPortOpen(true).number, kCommErrInvalidPort);
}

TEST_F(PtyLineTest, InputLenAndBufferSizeLimitWhatIsTakenWithoutLosingBytes) {
  CommControl line(loop_);
  ASSERT_TRUE(line.SetInBufferSize(8).ok());
  OpenLine(line, "9600,N,8,1", kCommNone);
  line.SetInputLen(3);
  PeerSends("ABCDEFGHIJKLMNOPQRST");
  // The buffer fills to its 8 bytes and stops there; the other 12 of the 20 must wait in the
  // terminal rather than be dropped.
  ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 8; }, 5000));
  std::string all;
  while (all.size() < 20) {
    std::string part = line.Input();
    // The input length of 3 is an upper limit, as fewer bytes may be left in the buffer.
    EXPECT_LE(part.size(), 3u);
    all += part;
    // Reading makes room, and the loop must run to refill it. The second condition ends the last
    // pass at once, when no more bytes will come.
    loop_.RunUntil([&] { return line.InBufferCount() > 0 || all.size() == 20; }, 5000);
  }
  EXPECT_EQ(all, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(PtyLineTest, EndOfFileCharacterIsReportedWhenEnabled) {
  CommControl line(loop_);
  std::vector<int> events;
  line.SetOnComm([&] { events.push_back(line.CommEvent()); });
  line.SetEOFEnable(true);
  line.SetRThreshold(1);
  OpenLine(line, "9600,N,8,1", kCommNone);
  PeerSends("END\x1A");
  // The end-of-file character counts as data too: three letters and 0x1A make 4.
  ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 4; }, 5000));
  // The end-of-file event comes before the receive event for the same bytes, and the whole arrival
  // gives one receive event.
  EXPECT_EQ(events, (std::vector<int>{kCommEvEOF, kCommEvReceive}));
}

TEST_F(PtyLineTest, SendEventWhenTheOutputBufferEmptiesBelowSThreshold) {
  CommControl line(loop_);
  std::vector<int> events;
  line.SetOnComm([&] { events.push_back(line.CommEvent()); });
  line.SetSThreshold(1);
  OpenLine(line, "9600,N,8,1", kCommXOnXOff);
  // Holding the output first separates the call to Output from the actual sending, so the test can
  // see that queuing alone raises no event.
  PeerSends(std::string(1, kXoff) + "!");
  ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 1; }, 5000));
  ASSERT_TRUE(line.Output("ABC").ok());
  EXPECT_TRUE(events.empty());
  PeerSends(std::string(1, kXon));
  EXPECT_EQ(PeerReceives(3), "ABC");
  ASSERT_TRUE(loop_.RunUntil([&] { return !events.empty(); }, 5000));
  // With a threshold of 1 the event comes when the count falls from 3 to 0, once for the whole
  // text.
  EXPECT_EQ(events, std::vector<int>{kCommEvSend});
}

// The read system calls this process has made so far.
long ReadCallsSoFar() {
  std::string io = testing::ReadFileBytes("/proc/self/io");
  size_t at = io.find("syscr: ");
  // The 7 skips "syscr: " itself, and atol stops at the end of the line. A missing field gives -1,
  // which the test refuses.
  return at == std::string::npos ? -1 : std::atol(io.c_str() + at + 7);
}

// A machine's reply arrives in one piece: one read takes it, and no second
// read is made only to find nothing more.
TEST_F(PtyLineTest, EachArrivalIsOneRead) {
  CommControl line(loop_);
  line.SetRThreshold(1);
  OpenLine(line, "9600,N,8,1", kCommNone);
  // The limit for 20 replies is 20 + 20 / 4 = 25 reads; a second, empty read per reply would make
  // 40. The helper's own reads of the proc file fall under the same limit.
  constexpr int kReplies = 20;
  const long before = ReadCallsSoFar();
  ASSERT_GE(before, 0);
  for (int i = 0; i < kReplies; ++i) {
    PeerSends(">\r");
    // Waiting here keeps the replies apart, since two sent together could be taken by one read.
    // Nothing empties the buffer, so it grows by 2 each time.
    ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 2 * (i + 1); }, 5000));
  }
  // A reply split by the pty on its way costs a second read now and then.
  EXPECT_LE(ReadCallsSoFar() - before, kReplies + kReplies / 4);
}

TEST_F(PtyLineTest, AHangUpIsOneEventAfterTheBytesBeforeIt) {
  CommControl line(loop_);
  std::vector<int> events;
  line.SetOnComm([&] { events.push_back(line.CommEvent()); });
  line.SetRThreshold(1);
  OpenLine(line, "9600,N,8,1", kCommNone);
  PeerSends("LAST");
  // The bytes are taken in before the hang-up, so the order of the two events is fixed.
  ASSERT_TRUE(loop_.RunUntil([&] { return line.InBufferCount() == 4; }, 5000));
  // Closing the only master is what the device sees as a hang-up.
  close(master_);
  master_ = -1;
  ASSERT_TRUE(loop_.RunUntil([&] { return events.size() == 2; }, 5000));
  // A hung-up descriptor stays ready, so a control that kept watching it would report again in
  // these turns.
  for (int i = 0; i < 5; ++i) loop_.RunOnce(10);
  EXPECT_EQ(events, (std::vector<int>{kCommEvReceive, kCommEventHangup}));
  // Bytes received before the hang-up can still be read after it, while new output is refused.
  EXPECT_EQ(line.Input(), "LAST");
  EXPECT_FALSE(line.Output("X").ok());
}

// Hardware a pseudo-terminal lacks: modem lines and the driver's counters.
class ScriptedLinesControl : public CommControl {
 public:
  using CommControl::CommControl;
  ModemLines lines;
  LineErrorCounts counts;

 protected:
  // Both return a value rather than an empty optional, so the control takes the lines and the
  // counters as supported.
  std::optional<ModemLines> QueryModemLines() override { return lines; }
  std::optional<LineErrorCounts> QueryErrorCounts() override { return counts; }
};

TEST_F(PtyLineTest, ModemLineChangesAndDriverErrorsAreEventsOnTheTimerStep) {
  ScriptedLinesControl line(loop_);
  std::vector<int> events;
  line.SetOnComm([&] { events.push_back(line.CommEvent()); });
  // Set before opening, because the state found then is the base for later changes: the first step
  // repeats it and gives no event.
  line.lines.cts = true;
  OpenLine(line, "9600,N,8,1", kCommRTS);
  EXPECT_TRUE(line.CTSHolding());
  EXPECT_FALSE(line.CDHolding());

  // Each row is the state at one timer step, compared with the row before. The counters are
  // running totals, so an overrun of 1 in two rows is one event, and a rise of rxOver from 0 to 2
  // is also one. A ring that goes off is not reported, but one that comes on again is.
  struct Step {
    ModemLines lines;
    std::uint32_t overrun, rxOver;
    std::vector<int> events;
  } steps[] = {
      {{false, true, false, false}, 0, 0, {}},
      {{true, true, true, false}, 0, 0, {kCommEvDSR, kCommEvCD}},
      {{true, false, true, true}, 0, 0, {kCommEvCTS, kCommEvRing}},
      {{true, false, true, true}, 0, 0, {}},    // ring still on: reported once
      {{true, false, true, false}, 1, 0, {kCommEventOverrun}},
      {{true, false, true, true}, 1, 2, {kCommEventRxOver, kCommEvRing}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    events.clear();
    line.lines = steps[i].lines;
    line.counts.overrun = steps[i].overrun;
    line.counts.bufferOverrun = steps[i].rxOver;
    // Advancing by exactly one polling interval makes the control sample the lines once.
    loop_.AdvanceClock(CommControl::kLinePollMs);
    EXPECT_EQ(events, steps[i].events);
    EXPECT_EQ(line.CDHolding(), steps[i].lines.cd);
    EXPECT_EQ(line.CTSHolding(), steps[i].lines.cts);
    EXPECT_EQ(line.DSRHolding(), steps[i].lines.dsr);
  }

  line.SetPortOpen(false);
  events.clear();
  // Dropping the lines would be a change to report if the timer were still running after the
  // close.
  line.lines = ModemLines{};
  loop_.AdvanceClock(10 * CommControl::kLinePollMs);
  EXPECT_TRUE(events.empty()) << "a closed line reports nothing";
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(ClassifyLineMarkTest, TellsBreaksFromFramingAndParityErrors) {
  LineErrorCounts zero;
  LineErrorCounts brk = zero, frame = zero, parity = zero;
  brk.breaks = 1;
  frame.framing = 1;
  parity.parity = 1;
  // Empty counts stand for a driver that keeps no counters.
  const std::optional<LineErrorCounts> none;
  // When a counter rose between before and now, it decides, whatever the byte and the parity
  // setting suggest. Without counters, or when none moved, the code is inferred: a zero byte is a
  // break, another byte a parity error if parity is checked and a framing error if not.
  struct Case {
    unsigned char byte;
    std::optional<LineErrorCounts> before, now;
    bool parityChecked;
    int code;
  } cases[] = {
      {0, zero, brk, false, kCommEventBreak},
      {0, zero, frame, false, kCommEventFrame},  // a zero byte with a framing error
      {'A', zero, frame, true, kCommEventFrame},
      {'A', zero, parity, false, kCommEventRxParity},
      {0, none, none, true, kCommEventBreak},
      {'A', none, none, true, kCommEventRxParity},
      {'A', none, none, false, kCommEventFrame},
      {'A', zero, zero, true, kCommEventRxParity},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(ClassifyLineMark(c.byte, c.before, c.now, c.parityChecked), c.code);
  }
}

}  // namespace
}  // namespace korv
