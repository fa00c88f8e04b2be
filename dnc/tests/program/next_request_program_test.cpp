// The DNC server program, started in a process of its own on a private
// installation, meets a Burny machine on a serial line (a pseudo-terminal)
// or over TCP in real time. What the machine sends that no dialogue takes
// (the rest of an upload the server refused, line noise) must not cost it
// the request it sends next: the next upload is stored and logged, the
// next download is served, and a refusal is logged once.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "dnc/core/port_phases.h"
#include "dnc/core/request_claim.h"
#include "dnc/tests/core/bare_machine.h"
#include "platform/process/process.h"
#include "platform/testing/pty_pair.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv::yarlowtest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

enum class Link { kSerial, kTcp };

const char kDc4 = '\x14';
const char kEot = '\x04';
// The longest the server may take to start and open its line.
constexpr auto kStartLimit = seconds(60);
// The longest the server may take to store, log or serve what a machine
// asked for: far above its own time-outs, so a request it only takes up
// after one of them still counts as served.
constexpr auto kAnswerLimit = seconds(30);
constexpr auto kStreamPieceTime = milliseconds(100);
// A line's pace: 4 KB each 100 ms, so a long stream spans the server's
// time-outs.
constexpr size_t kStreamPiece = 4096;

// `bytes` of CR LF lines no dialogue takes as a request: what a machine
// sends as the body of an upload, or a line's noise.
std::string Lines(size_t bytes, const std::string& tag) {
  std::string lines;
  for (int i = 0; lines.size() < bytes; ++i) lines += "N" + std::to_string(i) + " G01 X" + tag + std::to_string(i % 997) + " Y1.5\r\n";
  return lines;
}

std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 && c != '\n') c = '.';
  }
  return text;
}

class NextRequestTest : public ::testing::TestWithParam<Link> {
 protected:
  void SetUp() override {
    c_ = install_.Drive('c');
    std::filesystem::create_directories(c_ / "vendrake" / "system");
    std::filesystem::create_directories(UploadFolder());
    std::filesystem::create_directories(c_ / "x" / "tape");
    testing::WriteFileBytes(install_.windowsDir() / "dedever32.ini",
                            "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    tape_ = Lines(4000, "T");
    testing::WriteFileBytes(c_ / "x" / "tape" / "J1.tap", tape_);
    testing::WriteFileBytes(c_ / "vendrake" / "system" / "jobqueue.dat",
                            "[System]\r\nFileVersion=1\r\n[Burny]\r\nJ1=c:\\x\\tape\\J1.tap, 0,\r\n");
  }

  void TearDown() override {
    testing::EndStartedProgram(server_, SIGTERM);
    // The server runs in a process of its own, where no test watches its
    // faults: its log tells them.
    EXPECT_EQ(Log().find(kPhaseFaultMark), std::string::npos) << Printable(Log());
    EXPECT_EQ(Log().find(kBrokenPortMark), std::string::npos) << Printable(Log());
    EXPECT_EQ(Log().find(kClaimFaultMark), std::string::npos) << Printable(Log());
    if (pty_ >= 0) close(pty_);
    if (smallDrive_) umount2(UploadFolder().c_str(), MNT_DETACH);
  }

  // Puts a memory file system of `bytes` on the upload folder, in a mount
  // namespace of this process (and the server it starts) alone. False with
  // *why where the system lets this process make none.
  bool MountSmallUploadDrive(size_t bytes, std::string* why) {
    if (unshare(CLONE_NEWNS) != 0) {
      *why = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("korvtest", UploadFolder().c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0) {
      *why = std::string("no memory file system: ") + std::strerror(errno);
      return false;
    }
    smallDrive_ = true;
    return true;
  }

  std::filesystem::path UploadFolder() const { return c_ / "vendrake" / "user" / "prod" / "UPL" / "tape"; }
  std::string Log() const {
    const std::filesystem::path log = c_ / "vendrake" / "YARLOW.LOG";
    std::error_code ec;
    return std::filesystem::exists(log, ec) ? testing::ReadFileBytes(log) : std::string();
  }
  size_t LogCount(const std::string& text) const {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  // Starts the server with its machine on the test's link.
  void StartServer() {
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\n";
    std::string device;
    if (GetParam() == Link::kTcp) {
      ASSERT_TRUE(tcp_.Listen());
      settings +=
          "OpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort1=Burny,,127.0.0.1," + std::to_string(tcp_.port()) + "\r\n";
    } else {
      const testing::PtyPair pair = testing::OpenPtyPair();
      ASSERT_GE(pair.master, 0);
      pty_ = pair.master;
      device = pair.device;
      install_.Map("COM1", device);
      settings += "OpMode=Single\r\n[Comms]\r\nCommPort=1\r\nSettings=9600,N,8,1\r\nHandshaking=1\r\n";
    }
    testing::WriteFileBytes(install_.windowsDir() / "jobqueue32.ini", settings);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string why;
    std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "yarlow", {}, &why);
    ASSERT_TRUE(child) << why;
    server_ = *child;
    if (GetParam() == Link::kTcp) {
      ASSERT_TRUE(WaitUntil([&] { return tcp_.Pump(); }, kStartLimit)) << "the server did not connect";
    } else {
      ASSERT_TRUE(WaitUntil([&] { return testing::PtyLineIsRaw(device); }, kStartLimit)) << "the server did not open its line";
    }
  }

  // Sends all of `bytes` as fast as the link takes them, reading what comes
  // back meanwhile.
  void Send(const std::string& bytes) {
    if (GetParam() == Link::kTcp) {
      ASSERT_TRUE(tcp_.SendAll(bytes)) << "the connection failed";
      return;
    }
    size_t sent = 0;
    const Clock::time_point end = Clock::now() + kAnswerLimit;
    while (sent < bytes.size()) {
      ASSERT_LT(Clock::now(), end) << "the line took " << sent << " of " << bytes.size() << " bytes";
      pollfd p{pty_, POLLIN | POLLOUT, 0};
      poll(&p, 1, 100);
      if (p.revents & POLLIN) ReadLine();
      if (!(p.revents & POLLOUT)) continue;
      const ssize_t n = write(pty_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }

  // Sends `bytes` as a line carries them: kStreamPiece bytes each
  // kStreamPieceTime, at a steady pace whatever each piece took.
  void Stream(const std::string& bytes) {
    const Clock::time_point start = Clock::now();
    for (size_t at = 0, k = 0; at < bytes.size(); at += kStreamPiece, ++k) {
      Pause(start + k * kStreamPieceTime - Clock::now());
      Send(bytes.substr(at, kStreamPiece));
    }
  }

  // Sends `bytes` while the server is held stopped, so that it meets them
  // all at once, as a busy server meets what came meanwhile. They must fit
  // in the link's buffers: a pseudo-terminal holds about 20 KB.
  void SendAtOnce(const std::string& bytes) {
    ASSERT_EQ(kill(server_.pid, SIGSTOP), 0);
    Send(bytes);
    ASSERT_EQ(kill(server_.pid, SIGCONT), 0);
  }

  // Reads what comes back for `wait`, as a machine does between its
  // transmissions.
  void Pause(Clock::duration wait) {
    const Clock::time_point end = Clock::now() + wait;
    while (Clock::now() < end) Pump(milliseconds(10));
  }

  bool WaitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
      if (done()) return true;
      if (Clock::now() > end || !ServerRunning()) return false;
      Pump(milliseconds(20));
    }
  }

  // What the machine received, without the flow control characters the
  // serial line adds.
  std::string Received() {
    const std::string received = GetParam() == Link::kTcp && tcp_.Pump() ? tcp_.Received() : ReadLine();
    std::string text;
    for (char c : received) {
      if (c != '\x11' && c != '\x13') text += c;
    }
    return text;
  }

  bool ServerRunning() {
    if (!server_.running()) return false;
    const WaitResult r = WaitForProgram(server_, 0, false);
    return r.status == WaitStatus::kTimedOut;
  }

  const std::string& tape() const { return tape_; }

  // The upload `name` is stored with `lines` and logged as received.
  void ExpectStored(const std::string& name, const std::string& lines) {
    const std::filesystem::path stored = UploadFolder() / (name + ".udl");
    ASSERT_TRUE(WaitUntil(
        [&] { return std::filesystem::exists(stored) && LogCount("Received Program " + name + "\r\n") == 1; },
        kAnswerLimit))
        << Printable(Log());
    EXPECT_EQ(testing::ReadFileBytes(stored), lines);
  }

 private:
  // Waits up to `wait` for what comes back, and takes it.
  void Pump(Clock::duration wait) {
    if (GetParam() == Link::kTcp) {
      std::this_thread::sleep_for(wait);
      tcp_.Pump();
      return;
    }
    pollfd p{pty_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::chrono::duration_cast<milliseconds>(wait).count()));
    ReadLine();
  }

  // What the serial line has brought so far.
  const std::string& ReadLine() {
    char buffer[65536];
    ssize_t n;
    while (pty_ >= 0 && (n = read(pty_, buffer, sizeof buffer)) > 0) lineReceived_.append(buffer, static_cast<size_t>(n));
    return lineReceived_;
  }

  testing::ScratchInstall install_{"C"};
  std::filesystem::path c_;
  std::string tape_;
  ChildProcess server_;
  dnctest::BareMachine tcp_;
  int pty_ = -1;
  std::string lineReceived_;
  bool smallDrive_ = false;
};

// Uploads as a Burny control sends them: the request, the lines, the end
// line, and DC4 to close.
std::string Upload(const std::string& name, const std::string& lines) {
  return "UPLOAD PROGRAM:" + name + "\r" + lines + "EOF:\r\n" + std::string(1, kDc4);
}

const std::string kRefusedName = "Upload Refused, Invalid Program Name.. ..\\X";

// The machine streams the whole 256 KB of an upload the server refused,
// then, 0.3 s after, its next upload.
TEST_P(NextRequestTest, AnUploadSentAfterTheRestOfARefusedOneIsStored) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  Stream(Upload("..\\X", Lines(256 << 10, "A")));
  Pause(milliseconds(300));
  const std::string good = Lines(2048, "B");
  Send(Upload("G1", good));
  ASSERT_NO_FATAL_FAILURE(ExpectStored("G1", good));
  // The refusal is all the log and the machine are told of the first.
  EXPECT_EQ(LogCount(kRefusedName), 1u) << Printable(Log());
  EXPECT_EQ(LogCount("Input Discarded"), 0u) << Printable(Log());
  EXPECT_EQ(LogCount("Timeout"), 0u) << Printable(Log());
  EXPECT_EQ(Received(), std::string(1, kEot));
}

// A short upload the server refuses and the machine's next one reach a busy
// server together: what the refused port still holds when it is let go
// begins the next upload.
TEST_P(NextRequestTest, AnUploadThatCameWithARefusedOneIsStored) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string good = Lines(2048, "C");
  SendAtOnce(Upload("..\\X", Lines(200, "A")) + Upload("G2", good));
  ASSERT_NO_FATAL_FAILURE(ExpectStored("G2", good));
  EXPECT_EQ(LogCount(kRefusedName), 1u) << Printable(Log());
  EXPECT_EQ(Received(), std::string(1, kEot));
}

// 256 KB of lines with no request in them, then a download request 0.5 s
// after. The flood is logged once, not once a read; what the port still
// held of it when the request came is logged with the request.
TEST_P(NextRequestTest, ARequestSentAfterLineNoiseIsServed) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  Stream(Lines(256 << 10, "Z"));
  Pause(milliseconds(500));
  Send("DOWNLOAD PROGRAM:J1\r");
  ASSERT_TRUE(WaitUntil([&] { return Received().size() >= tape().size(); }, kAnswerLimit)) << Printable(Log());
  EXPECT_EQ(Received(), tape());
  Send(std::string(1, kDc4));
  EXPECT_TRUE(WaitUntil([&] { return LogCount("Sent Program J1\r\n") == 1; }, kAnswerLimit)) << Printable(Log());
  EXPECT_EQ(LogCount("Input Discarded, No Request or Line"), 1u) << Printable(Log());
  EXPECT_EQ(LogCount("Input Discarded"), 1u + LogCount("Characters before a Burny Request")) << Printable(Log());
}

// Uploads one after another against a full drive, reaching a busy server
// together: each is refused on its own, logged, and answered.
TEST_P(NextRequestTest, EveryUploadOfAFloodAgainstAFullDriveIsRefused) {
  std::string why;
  if (!MountSmallUploadDrive(4096, &why)) GTEST_SKIP() << why;
  // The drive's one page is taken.
  testing::WriteFileBytes(UploadFolder() / "FULL.udl", std::string(4096, 'x'));
  ASSERT_NO_FATAL_FAILURE(StartServer());
  constexpr int kUploads = 6;
  std::string flood;
  for (int k = 1; k <= kUploads; ++k) flood += Upload("F" + std::to_string(k), Lines(2048, "F"));
  SendAtOnce(flood);
  ASSERT_TRUE(WaitUntil([&] { return LogCount(".udl: cannot write") == static_cast<size_t>(kUploads); }, kAnswerLimit)) << Printable(Log());
  for (int k = 1; k <= kUploads; ++k) {
    const std::string name = "F" + std::to_string(k);
    SCOPED_TRACE(name);
    EXPECT_EQ(LogCount("Receiving Program.. " + name + "\r\n"), 1u);
    EXPECT_EQ(LogCount("\\" + name + ".udl: cannot write"), 1u);
  }
  EXPECT_TRUE(WaitUntil([&] { return Received().size() >= static_cast<size_t>(kUploads); }, kAnswerLimit));
  EXPECT_EQ(Received(), std::string(kUploads, kEot));
  EXPECT_EQ(testing::AtomicTempFilesIn(UploadFolder()), std::vector<std::filesystem::path>{});
}

INSTANTIATE_TEST_SUITE_P(Links, NextRequestTest, ::testing::Values(Link::kSerial, Link::kTcp),
                         [](const ::testing::TestParamInfo<Link>& info) {
                           return info.param == Link::kTcp ? "Tcp" : "Serial";
                         });

}  // namespace
}  // namespace korv::yarlowtest
