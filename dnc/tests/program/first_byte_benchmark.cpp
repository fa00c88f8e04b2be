// How soon a Burny control on a serial line hears the first byte of its
// tape, as a shop floor meets the DNC server program: the server starts in
// a process of its own on a single line (a pseudo-terminal), the control
// types its download request at the line's pace, 9600 baud (a character
// every 1.04 ms), and the time from its last character to the first byte
// of the tape is taken, COUNT downloads on each of four lines: one whose
// settings name no type, one naming the Burny, one naming another type (an
// ESAB 500) and one naming a Messer, whose request begins with the CR LF
// that ends the Burny's. It prints each line's median, fastest and slowest
// time.
//
// The command line is benchmark_program.h's; COUNT is the downloads on each
// line and PATH the installation's folder. Build without sanitizers to time
// it. The server measured is the DNC server program beside this one; run a
// copy of this program beside another build's server to measure that one.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/process/process.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/pty_pair.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kCharacterTime = std::chrono::nanoseconds(1000000000LL * 10 / 9600);
// The longest the server may take to start and open its line, and to
// answer or end a download.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kAnswerLimit = std::chrono::seconds(30);
const char kDc4 = '\x14';

struct Line {
  const char* what;
  const char* settings;
};

const Line kLines[] = {
    {"a line naming no type", ""},
    {"a line naming the Burny", "[Single]\r\nPriority1=Burny\r\n"},
    {"a line naming an ESAB 500", "[Single]\r\nPriority1=ESAB500\r\n"},
    {"a line naming a Messer", "[Single]\r\nPriority1=Messer\r\n"},
};

std::string Tape() {
  std::string tape;
  for (int i = 0; i < 50; ++i) tape += "N" + std::to_string(i) + " G01 X" + std::to_string(i * 3) + " Y1.5\r\n";
  return tape;
}

std::filesystem::path DriveC(const std::filesystem::path& root) { return root / "c"; }
std::filesystem::path LogPath(const std::filesystem::path& root) { return DriveC(root) / "vendrake" / "YARLOW.LOG"; }

bool MakeSite(const std::filesystem::path& root, long count) {
  std::filesystem::create_directories(DriveC(root) / "vendrake" / "system");
  std::filesystem::create_directories(DriveC(root) / "x" / "tape");
  std::filesystem::create_directories(root / "windows");
  testing::WriteFileBytes(root / "windows" / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
  testing::WriteFileBytes(DriveC(root) / "x" / "tape" / "J1.tap", Tape());
  testing::WriteFileBytes(DriveC(root) / "vendrake" / "system" / "jobqueue.dat",
                          "[System]\r\nFileVersion=1\r\n[Burny]\r\nJ1=c:\\x\\tape\\J1.tap, 0,\r\n");
  testing::WriteFileBytes(root / "downloads", std::to_string(count));
  return true;
}

std::string BytesOrNothing(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? testing::ReadFileBytes(path) : std::string();
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class LineRun {
 public:
  LineRun(const std::filesystem::path& root, const Line& line) : root_(root), line_(line) {}
  ~LineRun() {
    testing::EndStartedProgram(server_, SIGTERM);
    if (pty_.master >= 0) close(pty_.master);
  }
  LineRun(const LineRun&) = delete;
  LineRun& operator=(const LineRun&) = delete;

  bool Start() {
    pty_ = testing::OpenPtyPair();
    if (pty_.master < 0) return Fail("no pseudo-terminal");
    testing::WriteFileBytes(root_ / "windows" / kDriveMapFileName,
                            "C:=" + DriveC(root_).string() + "\nCOM1=" + pty_.device + "\n");
    testing::WriteFileBytes(root_ / "windows" / "jobqueue32.ini",
                            std::string("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Single\r\n[Comms]\r\nCommPort=1\r\n"
                                        "Settings=9600,N,8,1\r\nHandshaking=0\r\n") +
                                line_.settings);
    std::filesystem::remove(LogPath(root_));
    setenv("KORVALINE_WINDIR", (root_ / "windows").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string why;
    std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "yarlow", {}, &why);
    if (!child) return Fail("the server does not start: " + why);
    server_ = *child;
    const Clock::time_point end = Clock::now() + kStartLimit;
    while (!testing::PtyLineIsRaw(pty_.device)) {
      if (Clock::now() > end || !server_.running()) return Fail("the server did not open its line");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Its window drawn and its plug-ins loaded: a request is what is timed.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return true;
  }

  // One download: the seconds from the request's last character to the
  // tape's first byte; negative when it failed.
  double Download(size_t downloadsBefore) {
    const std::string request = "DOWNLOAD PROGRAM:J1\r\n";
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < request.size(); ++i) {
      std::this_thread::sleep_until(start + kCharacterTime * i);
      if (write(pty_.master, &request[i], 1) != 1) return Failed("the line takes no character");
    }
    const Clock::time_point sent = Clock::now();
    std::string received;
    Clock::time_point first{};
    const std::string tape = Tape();
    const Clock::time_point end = sent + kAnswerLimit;
    while (received.size() < tape.size()) {
      if (Clock::now() > end) return Failed("the tape did not come: " + std::to_string(received.size()) + " bytes");
      pollfd p{pty_.master, POLLIN, 0};
      poll(&p, 1, 100);
      char buffer[4096];
      const ssize_t n = read(pty_.master, buffer, sizeof buffer);
      if (n <= 0) continue;
      if (received.empty()) first = Clock::now();
      received.append(buffer, static_cast<size_t>(n));
    }
    if (received != tape) return Failed("the control got another tape");
    // The control closes the transfer; the next request waits for the log
    // to say it is over.
    if (write(pty_.master, &kDc4, 1) != 1) return Failed("the line takes no DC4");
    while (CountOf(BytesOrNothing(LogPath(root_)), "Sent Program J1") < downloadsBefore + 1) {
      if (Clock::now() > end || !server_.running()) return Failed("the download was not logged");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A quiet line before the next request.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::chrono::duration<double>(first - sent).count();
  }

 private:
  bool Fail(const std::string& what) const {
    std::fprintf(stderr, "%s: %s\n", line_.what, what.c_str());
    return false;
  }
  double Failed(const std::string& what) const {
    Fail(what);
    return -1;
  }

  std::filesystem::path root_;
  const Line& line_;
  testing::PtyPair pty_;
  ChildProcess server_;
};

int Serve(const std::filesystem::path& root) {
  const long count = std::max(1L, std::atol(BytesOrNothing(root / "downloads").c_str()));
  const std::filesystem::path absolute = std::filesystem::absolute(root);
  for (const Line& line : kLines) {
    LineRun run(absolute, line);
    if (!run.Start()) return 1;
    std::vector<double> seconds;
    for (long i = 0; i < count; ++i) {
      const double s = run.Download(static_cast<size_t>(i));
      if (s < 0) return 1;
      seconds.push_back(s);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%s: the tape's first byte %.4f s after the request (median of %ld; %.4f to %.4f s)\n", line.what,
                testing::Median(seconds), count, seconds.front(), seconds.back());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace korv::dnctest

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "site",
                                             .counted = "downloads on each line",
                                             .shopCount = 20,
                                             .smokeCount = 2,
                                             .make = korv::dnctest::MakeSite,
                                             .work = korv::dnctest::Serve});
}
