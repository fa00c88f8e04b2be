// What a machine sends that no dialogue takes, and tapes and uploads with
// lines no control sends: each costs the server a bounded amount, is logged,
// and leaves every other machine served as before.
#include <gtest/gtest.h>

#include <random>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/linked_machine.h"
#include "dnc/tests/core/tcp_machine.h"
#include "platform/testing/not_a_file.h"

namespace korv::dnctest {
namespace {

const std::string kTapeEnd(1, '\x04');

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Noise without a line end: no line, and no request of any machine type
// (every request text holds a character that is not a small letter), so a
// single-mode line that detects among all the types cannot take a piece of
// it for a request, wherever the piece begins.
std::string Noise(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> printable('a', 'z');
  std::string text(bytes, ' ');
  for (char& c : text) c = static_cast<char>(printable(random));
  return text;
}

std::string TapeOfLines(int count) {
  std::string tape;
  for (int i = 0; i < count; ++i) tape += "N" + std::to_string(i) + " G01 X100 Y200\r\n";
  return tape;
}

// The healthy machine's tape: long enough that the other machine's noise or
// upload goes on while it is sent, a line each turn.
constexpr int kHealthyTapeLines = 300;

const std::string kDiscarded = "Input Discarded, No Request or Line in 16384 Characters";

// Two machines on TCP: port 5 misbehaves, port 6 downloads its tape as
// ever beside it.
class TwoTcpMachinesTest : public DncFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hostile_.Listen(loop_));
    ASSERT_TRUE(healthy_.Listen(loop_));
    WriteTape("x/tape/7.tap", TapeOfLines(kHealthyTapeLines));
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\n");
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n[Multi]\r\n"
                  "SwitchType=WIFI\r\nPort5=Burny,," + hostile_.Entry() + "\r\nPort6=Burny,," + healthy_.Entry() +
                  "\r\n");
    ASSERT_TRUE(Load());
    server_->Start();
    ASSERT_TRUE(StepUntil([&] { return hostile_.connected() && healthy_.connected(); }));
  }
  // Steps the busy scheduler's turns, checking the bounds at every one,
  // until `done`.
  bool Run(const std::function<bool()>& done, int limitMs = 60000) {
    return StepUntil(
        [&] {
          mostInput_ = std::max(mostInput_, server_->port(5).InputText.size());
          if (SocketControl* socket = server_->socketOf(5)) {
            mostHeld_ = std::max(mostHeld_, static_cast<size_t>(socket->BytesReceived()));
          }
          return done();
        },
        limitMs, kBusyIntervalMs);
  }
  bool HealthyDownloads() {
    healthy_.received.clear();
    healthy_.socket->SendData("DOWNLOAD PROGRAM 7\r");
    return Run([&] { return healthy_.received == TapeOfLines(kHealthyTapeLines) + kTapeEnd; });
  }
  TcpMachine hostile_, healthy_;
  size_t mostInput_ = 0, mostHeld_ = 0;
};

// A machine sending noise without a line end, far more than the port keeps,
// while the other downloads: the noise is dropped as it comes, with one log
// line for the burst; the other machine gets its tape whole; and the noisy
// machine is served as soon as it asks properly.
TEST_F(TwoTcpMachinesTest, NoiseWithoutALineEndIsDroppedAndCostsTheOtherMachineNothing) {
  const std::string noise = Noise(512 << 10, 7);
  hostile_.socket->SendData(noise.substr(0, 64 << 10));
  ASSERT_TRUE(Run([&] { return server_->port(5).TransferMode != kModeInactive; }));
  hostile_.socket->SendData(noise.substr(64 << 10));
  EXPECT_TRUE(HealthyDownloads()) << healthy_.received.size();
  // The rest of the noise, then a request.
  hostile_.socket->SendData("DOWNLOAD PROGRAM 7\r");
  EXPECT_TRUE(Run([&] { return hostile_.received == TapeOfLines(kHealthyTapeLines) + kTapeEnd; })) << hostile_.received.size();
  EXPECT_LE(mostInput_, kMaxPortInput);
  EXPECT_LE(mostHeld_, kMaxPortInput);
  const std::string log = LogBytes();
  EXPECT_EQ(CountOf(log, kDiscarded), 1u) << log;
  EXPECT_EQ(CountOf(log, "P_Port:005 (Burny) " + kDiscarded), 1u) << log;
  EXPECT_EQ(CountOf(log, "Sent Program 7"), 2u) << log;
}

// An upload of a megabyte sent at the network's full speed while the
// other port is busy: the port takes its lines as its turns come, the
// machine is held back meanwhile, and every line is stored.
TEST_F(TwoTcpMachinesTest, AFullSpeedUploadIsHeldBackNotCut) {
  std::string lines;
  for (int i = 0; lines.size() < (1u << 20); ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 997) + "\r\n";
  healthy_.socket->SendData("DOWNLOAD PROGRAM 7\r");
  ASSERT_TRUE(Run([&] { return !healthy_.received.empty(); }));
  hostile_.socket->SendData("UPLOAD PROGRAM 77\r" + lines + "EOF\r");
  const std::filesystem::path stored = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "77.udl";
  ASSERT_TRUE(Run([&] {
    return std::filesystem::exists(stored) && healthy_.received == TapeOfLines(kHealthyTapeLines) + kTapeEnd &&
           server_->state().ActiveCount == 0;
  })) << LogBytes();
  EXPECT_TRUE(testing::ReadFileBytes(stored) == lines);
  EXPECT_LE(mostInput_, kMaxPortInput);
  EXPECT_LE(mostHeld_, kMaxPortInput);
  EXPECT_EQ(LogBytes().find("Input Discarded"), std::string::npos) << LogBytes();
}

// A single-mode line on a pty, for what one machine sends.
class LineInputTest : public DncFixture {
 protected:
  void SetUp() override {
    master_ = MakePty(1);
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\n[Comms]\r\nCommPort=1\r\n"
                  "Settings=9600,N,8,1\r\n");
    ASSERT_TRUE(Load());
    ASSERT_TRUE(server_->OpenSerialLine(0));
    server_->Start();
  }
  // Sends `request` to an idle port and returns what the machine got by
  // the time the port is idle again and at least `answerBytes` came: the
  // pty hands bytes over in its own time, after the server wrote them.
  std::string Dialogue(const std::string& request, size_t answerBytes) {
    const int before = host_.activations;
    WritePeer(master_, request);
    std::string got;
    EXPECT_TRUE(StepUntil([&] {
      got += DrainPeer(master_);
      return host_.activations > before && server_->state().ActiveCount == 0 && got.size() >= answerBytes;
    })) << got.size() << " bytes came";
    return got + DrainPeer(master_);
  }
  int master_ = -1;
};

// A byte a second that forms no request does not keep the port: the
// detection time-out runs from the port's first input.
TEST_F(LineInputTest, ADripThatFormsNoRequestDoesNotHoldThePort) {
  int released = 0;
  const PortRecord& p = server_->port(1);
  for (int second = 0; second < 12; ++second) {
    const std::int64_t start = loop_.NowMs();
    const int activations = host_.activations;
    const size_t held = p.InputText.size();
    WritePeer(master_, ".");
    // The pty hands the byte over in its own time.
    ASSERT_TRUE(StepUntil([&] { return host_.activations > activations || p.InputText.size() > held; }, 1000, 1));
    const bool active = server_->state().ActiveCount > 0;
    Step(static_cast<int>(std::max<std::int64_t>(0, start + 1000 - loop_.NowMs())));
    if (active && server_->state().ActiveCount == 0) ++released;
  }
  EXPECT_GE(released, 1);
  EXPECT_GE(host_.activations, 2);
  // And the next request is served.
  WriteTape("x/tape/5.tap", "N1\r\n");
  WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n5=c:\\x\\tape\\5.tap, 0,\r\n");
  Step(6000);
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 5\r", 5), "N1\r\n" + kTapeEnd);
}

// More than a port keeps, arriving between two turns (a line with no flow
// control): the newest input is kept, so a request after the noise is
// still recognised; drops within one burst are logged once.
TEST_F(LineInputTest, InputPastThePortsRoomKeepsTheNewestAndIsLoggedOncePerBurst) {
  server_->AppendPortInput(1, Noise(20000, 1));
  server_->AppendPortInput(1, "DOWNLOAD PROGRAM 9\r");
  PortRecord& p = server_->port(1);
  EXPECT_EQ(p.InputText.size(), kMaxPortInput);
  EXPECT_EQ(p.InputText.substr(kMaxPortInput - 19), "DOWNLOAD PROGRAM 9\r");
  Step(1000);
  server_->AppendPortInput(1, Noise(20000, 2));
  EXPECT_EQ(CountOf(LogBytes(), kDiscarded), 1u);
  Step(kInputBurstGapMs + 1000);
  server_->AppendPortInput(1, Noise(20000, 3));
  EXPECT_EQ(CountOf(LogBytes(), kDiscarded), 2u) << LogBytes();
  EXPECT_NE(LogBytes().find("P_Port:001 (Disabled) " + kDiscarded), std::string::npos) << LogBytes();
}

// A tape line longer than any control takes, or a tape with no line end at
// all, ends the download as a failed one: what came before it is sent, no
// end of tape follows, and the log says why. A line of the longest length
// goes out whole. A tape that cannot be read is never taken for a tape
// that ended.
TEST_F(LineInputTest, ATapeLineTooLongEndsTheDownloadAsFailed) {
  const std::string longest(kMaxTapeLineLength, 'X');
  const char* tooLong = "Tape Line Too Long, Transfer Failed.. ";
  const char* readError = "Tape Read Error, Transfer Failed.. ";
  const char* refused = "File Error Opening Job.. Burny/";
  struct Case {
    const char* job;
    std::string tape;  // empty: a tape every read of which fails
    std::string sent;
    const char* failure;  // nullptr: sent whole
  } cases[] = {
      {"1", "N1\r\n" + longest + "\r\nN3\r\n", "N1\r\n" + longest + "\r\nN3\r\n" + kTapeEnd, nullptr},
      {"2", "N1\r\n" + longest + "Y\r\nN3\r\n", "N1\r\n", tooLong},
      {"3", "N1\r\n" + longest + "YZ", "N1\r\n", tooLong},
      {"4", Noise(8 << 20, 4), "", tooLong},
      // The stand-in whose every read fails is a link to /proc/self/mem, off
      // the drive: it is refused at its open, never read.
      {"5", "", kTapeEnd, refused},
  };
  std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
  for (const Case& c : cases) queue += std::string(c.job) + "=c:\\x\\tape\\" + c.job + ".tap, 0,\r\n";
  WriteJobQueue(queue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    WriteTape(std::string("x/tape/") + c.job + ".tap", c.tape);
    if (c.tape.empty()) testing::PlaceUnreadableFile(DriveC() / "x" / "tape" / (std::string(c.job) + ".tap"));
    const size_t logged = LogBytes().size();
    EXPECT_TRUE(Dialogue(std::string("DOWNLOAD PROGRAM ") + c.job + "\r", c.sent.size()) == c.sent);
    const std::string log = LogBytes().substr(logged);
    for (const char* failure : {tooLong, readError, refused}) {
      EXPECT_EQ(CountOf(log, failure + std::string(c.job)), c.failure == failure ? 1u : 0u) << log;
    }
    EXPECT_EQ(CountOf(log, std::string("Sent Program ") + c.job), c.failure ? 0u : 1u) << log;
  }
}

// An upload line longer than a tape line can be fails the upload: nothing
// is stored, the machine is told as for any upload that cannot be taken,
// and the log says why; so does an upload that sends more than the port
// keeps without a line end.
TEST_F(LineInputTest, AnUploadLineTooLongFailsTheUpload) {
  const std::filesystem::path stored = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "77.udl";
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 77\rL1\r" + std::string(kMaxTapeLineLength + 1, 'A') + "\rL3\rEOF\r", 1), kTapeEnd);
  EXPECT_FALSE(std::filesystem::exists(stored));
  EXPECT_NE(LogBytes().find("Upload File Error.. c:\\vendrake\\user\\prod\\UPL\\tape\\77.udl: a line longer than "
                            "4096 characters\r\n"),
            std::string::npos)
      << LogBytes();
  // The upload under way, a line without an end arriving between two of
  // the port's turns, as a line faster than the turns gives it.
  WritePeer(master_, "UPLOAD PROGRAM 77\rL1\r");
  ASSERT_TRUE(StepUntil([&] { return server_->port(1).TransferMode == kModeReceiving; }, 2000, 1));
  server_->AppendPortInput(1, Noise(40000, 5));
  std::string told;
  EXPECT_TRUE(StepUntil([&] {
    told += DrainPeer(master_);
    return server_->state().ActiveCount == 0 && !told.empty();
  }));
  EXPECT_EQ(told, kTapeEnd);
  EXPECT_FALSE(std::filesystem::exists(stored));
  EXPECT_NE(LogBytes().find("77.udl: more than 16384 characters without a line end\r\n"), std::string::npos) << LogBytes();
  // The longest line is stored.
  const std::string longest(kMaxTapeLineLength, 'B');
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 77\r" + longest + "\rEOF\r", 0), "");
  EXPECT_EQ(testing::ReadFileBytes(stored), longest + "\r\n");
}

// CR LF lines, as a line that picks up noise, or a machine sending a
// program nobody asked for, gives them: no request among them.
std::string NoiseLines(size_t bytes) {
  std::string lines;
  for (int i = 0; lines.size() < bytes; ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 997) + " Y1\r\n";
  lines.resize(bytes);
  return lines;
}

const std::string kNoiseJobs = "[System]\r\nFileVersion=1\r\n[Burny]\r\n5=c:\\x\\tape\\5.tap, 0,\r\n";
const std::string kNoiseTape = "N1\r\nN2\r\n";

using NoiseThenRequestTest = LinkedMachineTest;

// 256 KB of lines that hold no request, then a request 0.3 s after them:
// served, on every kind of link.
TEST_P(NoiseThenRequestTest, ARequestAfterLineNoiseIsServed) {
  WriteTape("x/tape/5.tap", kNoiseTape);
  StartServer(kNoiseJobs);
  Stream(NoiseLines(256 << 10));
  Step(300);
  Send("DOWNLOAD PROGRAM 5\r");
  EXPECT_TRUE(StepUntil([&] { return Received() == kNoiseTape + kTapeEnd; })) << Received().size() << "\n" << LogBytes();
  EXPECT_EQ(CountOf(LogBytes(), "Sent Program 5"), 1u);
  EXPECT_GE(CountOf(LogBytes(), kDiscarded), 1u);
}

// A request whose first characters end the port's full input, the rest
// coming after; and a request that comes while the port, its recognition
// timed out, is being let go: each is served.
TEST_P(NoiseThenRequestTest, ARequestIsServedWhereverTheNoiseLeavesIt) {
  WriteTape("x/tape/5.tap", kNoiseTape);
  StartServer(kNoiseJobs);
  const std::string request = "DOWNLOAD PROGRAM 5\r";
  const size_t cut = 7;
  {
    SCOPED_TRACE("cut by the port's room");
    if (GetParam() == Link::kTcp) {
      // The port takes a TCP machine's bytes as far as its room.
      Send(NoiseLines(kMaxPortInput - cut) + request);
    } else {
      // A serial line's bytes come as they come: the newest are kept.
      server_->AppendPortInput(port_, NoiseLines(20000) + request.substr(0, cut));
      Step(100);
      server_->AppendPortInput(port_, request.substr(cut));
    }
    EXPECT_TRUE(StepUntil([&] { return Received() == kNoiseTape + kTapeEnd; })) << Received().size() << "\n" << LogBytes();
  }
  {
    SCOPED_TRACE("while the port is let go");
    ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 20000));
    Send(NoiseLines(1000));
    ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 1; }, 2000, 1));
    // The turn that finds the recognition timed out, then the request before
    // the port's next turn, as a receive event between two turns gives it.
    bool lettingGo = false;
    for (int ms = 0; ms < 10000 && !lettingGo; ++ms) {
      loop_.RunOnce(0);
      loop_.AdvanceClock(1);
      lettingGo = Port().TransferMode == kModeUnknown && Port().Phase == kPhaseRelease;
    }
    ASSERT_TRUE(lettingGo);
    // A flood meanwhile, read by read, past the port's room: the newest is
    // kept, what went is logged once, and the request that fills the free
    // port's input with it is recognised before a full input is dropped.
    for (int read = 0; read < 6; ++read) server_->AppendPortInput(port_, NoiseLines(kMaxPortInput / 2));
    const size_t from = Received().size();
    server_->AppendPortInput(port_, request);
    EXPECT_TRUE(StepUntil([&] { return Received().substr(from) == kNoiseTape + kTapeEnd; }))
        << Received().size() << "\n" << LogBytes();
  }
  EXPECT_EQ(CountOf(LogBytes(), "Sent Program 5"), 2u) << LogBytes();
  EXPECT_EQ(CountOf(LogBytes(), kWhileLetGo), 1u) << LogBytes();
}

INSTANTIATE_TEST_SUITE_P(Links, NoiseThenRequestTest,
                         ::testing::Values(Link::kSingle, Link::kTwin, Link::kTcp),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

}  // namespace
}  // namespace korv::dnctest
