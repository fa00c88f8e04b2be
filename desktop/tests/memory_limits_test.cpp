// The programs short of memory, as on a workstation whose other programs
// took the rest: each is started with its address space limited and does
// its heaviest work. The design program imports a large DXF drawing at
// fractions of the address space the same import takes without a limit
// (from half of it to a quarter more); the
// nesting program opens a nest; the DNC server sends a Burny machine on the
// network a large tape, with a display and without one. Every case must end
// in the work done, a message box (after which the program goes on), or
// the program ending with its own message: never a signal and never a
// stall. A box that says memory ran out is drawn within a second, on a
// busy machine too, and a program that cannot go on after it says so in a
// box as well.
//
// The series runs on request, with KORV_MEMORY_SERIES=1 (CMake's
// KORV_MEMORY_SERIES option registers it with CTest): it takes minutes,
// and only a build without AddressSanitizer can start programs under an
// address-space limit.
//
// KORV_MEMORY_DXF names a larger drawing to import (dxf_benchmark make
// writes a shop's, of 200,000 entities) and KORV_MEMORY_TAPE_KB a larger
// tape (a shop's large tape is 10,000 KB) than the few seconds a case takes
// here. KORV_MEMORY_BAND_MB=first-last imports the drawing at every
// megabyte of that band of limits instead, KORV_MEMORY_BAND_RUNS times (3
// unless given): just above what the program's start takes, where the
// start, the import and the windows' drawing only just fit.
// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/testing/address_sanitizer.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrlimit = "/usr/bin/prlimit";
// The longest one case may take before it counts as a stall.
constexpr int kCaseLimitMs = 120000;

long FromEnvironment(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  const long value = text ? std::atol(text) : 0;
  return value > 0 ? value : otherwise;
}

// How a case ended.
enum class Outcome { kDone, kBox, kMessage, kEndedWithMessage, kSignal, kEndedSilently, kStall };

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone: return "done";
    case Outcome::kBox: return "a box, then the program went on";
    case Outcome::kMessage: return "said memory ran out and went on";
    case Outcome::kEndedWithMessage: return "ended with its message";
    case Outcome::kSignal: return "SIGNAL";
    case Outcome::kEndedSilently: return "ENDED WITHOUT A WORD";
    case Outcome::kStall: return "STALL";
  }
  return "?";
}

bool Acceptable(Outcome outcome) {
  return outcome == Outcome::kDone || outcome == Outcome::kBox || outcome == Outcome::kMessage ||
         outcome == Outcome::kEndedWithMessage;
}

// The peak address space of a running process (VmPeak), in bytes: what an
// address space limit is measured against.
long PeakAddressSpace(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmPeak:", 0) == 0) return std::atol(line.c_str() + 7) * 1024;
  }
  return 0;
}

// A DXF drawing of `entities` lines, arcs and circles scattered over a
// plate.
void WriteDrawing(const std::string& path, long entities) {
  std::ofstream out(path);
  std::mt19937 random(86);
  std::uniform_real_distribution<double> at(0.0, 3000.0);
  std::uniform_real_distribution<double> size(1.0, 50.0);
  out << "0\nSECTION\n2\nENTITIES\n";
  for (long i = 0; i < entities; ++i) {
    const double x = at(random), y = at(random);
    switch (i % 3) {
      case 0:
        out << "0\nLINE\n8\nCUT\n10\n" << x << "\n20\n" << y << "\n11\n" << x + size(random) << "\n21\n"
            << y + size(random) << "\n";
        break;
      case 1:
        out << "0\nARC\n8\nCUT\n10\n" << x << "\n20\n" << y << "\n40\n" << size(random) << "\n50\n"
            << size(random) << "\n51\n" << 180.0 + size(random) << "\n";
        break;
      default:
        out << "0\nCIRCLE\n8\nCUT\n10\n" << x << "\n20\n" << y << "\n40\n" << size(random) << "\n";
        break;
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
}

// A Burny control on the network: it listens on 127.0.0.1, takes the
// server's connection, asks for a program and reads what comes.
class BurnyMachine {
 public:
  BurnyMachine() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener_, 1) == 0 && getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~BurnyMachine() {
    if (connection_ >= 0) close(connection_);
    if (listener_ >= 0) close(listener_);
  }
  BurnyMachine(const BurnyMachine&) = delete;
  BurnyMachine& operator=(const BurnyMachine&) = delete;

  int Port() const { return port_; }
  // True once the server connected within `ms`.
  bool Accept(int ms) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  bool Ask(const std::string& program) {
    const std::string request = "DOWNLOAD PROGRAM " + program + "\r";
    return send(connection_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  }
  // Reads for up to `ms`; false when nothing came or the server closed.
  bool Read(int ms) {
    pollfd p{connection_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = recv(connection_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // The control closes the transfer once it has the whole tape.
  void Close() {
    const char dc4 = '\x14';
    send(connection_, &dc4, 1, MSG_NOSIGNAL);
  }
  const std::string& Received() const { return received_; }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::string received_;
};

class MemoryLimitsTest : public DesktopTest {
 protected:
  void SetUp() override {
    if (testing::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: its programs cannot start "
                                    "under an address space limit, so the series runs in the build without it";
    if (!fs::exists(kPrlimit)) GTEST_SKIP() << kPrlimit << " is not installed";
    const char* requested = std::getenv("KORV_MEMORY_SERIES");
    if (!requested || std::string(requested) != "1") GTEST_SKIP() << "the memory series runs with KORV_MEMORY_SERIES=1";
    DesktopTest::SetUp();
  }

  // How the program ended, once it did: a signal, or an exit with or
  // without its own message.
  Outcome Ended(ChildProcess& program) {
    if (program.Signal() != 0) return Outcome::kSignal;
    // The system's loader says so when it cannot load the program's
    // libraries, before the program runs.
    const std::string said = LowerAscii(program.Output());
    return said.find("not enough memory") != std::string::npos || said.find("out of memory") != std::string::npos ||
                   said.find("error while loading shared libraries") != std::string::npos
               ? Outcome::kEndedWithMessage
               : Outcome::kEndedSilently;
  }

  // The dialog of the program that has the keys, other than the windows in
  // `expected`: a message box. (A window showing progress takes no keys.)
  std::optional<TopWindow> Box(const std::string& mainTitle, const std::vector<std::string>& expected) {
    std::optional<TopWindow> w = ActiveWindow(display());
    // A window is mapped before the program names it.
    if (!w || !w->viewable || w->transientFor == 0 || w->title.empty() || w->title.rfind(mainTitle, 0) == 0 ||
        std::find(expected.begin(), expected.end(), w->title) != expected.end() ||
        !HoldsKeyboardFocus(display(), w->id)) {
      return std::nullopt;
    }
    return w;
  }

  // True while a dialog of the program other than those in `expected` is
  // up (a box, or a window showing the work's progress).
  bool DialogUp(const std::vector<std::string>& expected) {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.viewable && w.transientFor != 0 &&
          std::find(expected.begin(), expected.end(), w.title) == expected.end()) {
        return true;
      }
    }
    return false;
  }

  // Waits until `done` holds, a box comes, or the program ends. A box is
  // answered with Enter, and the program must go on with its main window;
  // the work may go on after it (a warning), so the wait goes on until the
  // work is done or the program sits with no dialog up, when the box was
  // the outcome. "Sits" and "waits for its answer" are read from the
  // program's processes as well as the screen: on a busy machine a program
  // at its work can leave its progress window unchanged for seconds, and
  // that is not a box.
  Outcome Await(ChildProcess& program, const std::string& mainTitle, const std::vector<std::string>& expected,
                const std::function<bool()>& done, std::string* boxTitle = nullptr) {
    constexpr int kIdleMs = 3000;
    constexpr int kStillBoxMs = 3000;
    bool answered = false;
    testing::ProgramActivity activity(program.Pid());
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
      std::optional<TopWindow> box;
      bool idle = false;
      const bool met = WaitFor(
          [&] {
            if (!program.Running() || done() || (box = Box(mainTitle, expected)).has_value()) return true;
            if (DialogUp(expected)) idleSince = std::chrono::steady_clock::now();
            activity.Look();
            idle = answered && std::chrono::steady_clock::now() - idleSince > std::chrono::milliseconds(kIdleMs) &&
                   activity.IdleFor() > std::chrono::milliseconds(kIdleMs);
            return idle;
          },
          kCaseLimitMs);
      if (!program.Running()) return Ended(program);
      if (!met) return Outcome::kStall;
      if (idle) return FindWindowStartingWith(display(), mainTitle) ? Outcome::kBox : Outcome::kEndedSilently;
      if (!box) return Outcome::kDone;
      // A window showing the work's progress (with its Cancel button) changes
      // as the work goes on and is left alone; a box waits for its answer:
      // unchanged while the program sits.
      const QImage first = GrabScreen(display(), box->outer);
      bool changed = false;
      const bool decided = WaitFor(
          [&] {
            if (!program.Running()) return true;
            if (GrabScreen(display(), box->outer) != first) return changed = true;
            activity.Look();
            return activity.IdleFor() > std::chrono::milliseconds(kStillBoxMs);
          },
          kCaseLimitMs);
      if (!program.Running()) return Ended(program);
      if (!decided) return Outcome::kStall;
      if (changed) {
        idleSince = std::chrono::steady_clock::now();
        continue;
      }
      if (boxTitle) *boxTitle += (boxTitle->empty() ? "" : ", ") + box->title;
      // What the box said, for the series' record.
      GrabScreen(display(), box->outer)
          .save(QString::fromStdString(OutputDir() + "/box-" + std::to_string(++boxesSeen_) + ".png"));
      input().Key("Return");
      const Window answeredId = box->id;
      if (!WaitFor([&] {
            auto active = ActiveWindow(display());
            return !program.Running() || !active || active->id != answeredId;
          })) {
        return Outcome::kStall;
      }
      if (!program.Running()) return Ended(program);
      answered = true;
      idleSince = std::chrono::steady_clock::now();
    }
  }

  // Starts `program` under `limit` bytes (none when 0) and waits until its
  // main window (none with an empty title) is shown, placed by the window
  // manager and has the keys; the outcome when it did not. A box that comes
  // first is answered: a start left without room for its windows shows no
  // main window but a box saying it cannot start, and ends with that line.
  // The titles of the boxes answered are added to `box`.
  std::optional<Outcome> StartUnder(const std::string& program, const std::string& mainTitle, long limit,
                                    ChildProcess** started, std::string* box = nullptr, bool offscreen = false) {
    ChildProcess& child = Start(program, {}, limit, offscreen);
    *started = &child;
    if (mainTitle.empty()) return std::nullopt;
    const Outcome outcome = Await(child, mainTitle, {}, [&] {
      const std::optional<TopWindow> main = FindWindowStartingWith(display(), mainTitle);
      if (!main || !main->viewable || main->client.width <= 1) return false;
      const std::optional<TopWindow> active = ActiveWindow(display());
      return active && active->id == main->id && HoldsKeyboardFocus(display(), main->id);
    }, box);
    if (outcome == Outcome::kDone) return std::nullopt;
    return outcome;
  }

  int boxesSeen_ = 0;

  void Report(const std::string& what, long limit, Outcome outcome, const std::string& box = {}) {
    std::printf("memory series: %s, limit %ld MB: %s%s\n", what.c_str(), limit >> 20, Name(outcome),
                box.empty() ? "" : (" (" + box + ")").c_str());
    std::fflush(stdout);
    EXPECT_TRUE(Acceptable(outcome)) << what << " under " << limit << " bytes: " << Name(outcome) << "\n"
                                     << Diagnose();
  }

  // The drawing the design program imports: KORV_MEMORY_DXF, or one of
  // 20,000 entities written here.
  std::string LargeDrawing() {
    const char* given = std::getenv("KORV_MEMORY_DXF");
    if (given && *given) return given;
    const std::string drawing = DriveC() + "/large.dxf";
    WriteDrawing(drawing, 20000);
    return drawing;
  }

  // The design program imports `drawing` under `limit` (none when 0); the
  // outcome and, without a limit, the peak address space it took. The
  // program is left as the case left it, for the report, and stopped after
  // it by the caller: a box or a stalled program left on the screen would
  // take the next case's keys.
  Outcome ImportUnder(const std::string& drawing, long limit, ChildProcess** started, long* peak = nullptr,
                      std::string* box = nullptr) {
    if (auto ended = StartUnder("calvory", "Design - ", limit, started, box)) return *ended;
    ChildProcess& program = **started;
    input().Key("ctrl+i");
    Outcome outcome = Await(program, "Design - ", {"Import"}, [&] { return FindWindow(display(), "Import").has_value(); }, box);
    if (outcome != Outcome::kDone) return outcome;
    WaitForWindow("Import");
    if (!WaitForActive("Import")) return program.Running() ? Outcome::kStall : Ended(program);
    input().Type(drawing);
    input().Key("Return");
    outcome = Await(program, "Design - ", {"Import"},
                    [&] { return FindWindowStartingWith(display(), "Design - <UNTITLED>*").has_value(); }, box);
    if (peak) *peak = PeakAddressSpace(program.Pid());
    return outcome;
  }
};

// The tape streams on while anything comes, until the machine has all of
// it, the server says in its log that memory ran out for the transfer, or
// nothing came for the case's limit.
Outcome Receive(BurnyMachine& machine, const std::string& tape, ChildProcess& server, const fs::path& log) {
  auto lastByte = std::chrono::steady_clock::now();
  while (machine.Received().size() < tape.size()) {
    if (machine.Read(1000)) {
      lastByte = std::chrono::steady_clock::now();
      continue;
    }
    if (!server.Running()) break;
    std::ifstream in(log, std::ios::binary);
    std::stringstream logged;
    logged << in.rdbuf();
    if (logged.str().find("Not enough memory") != std::string::npos) return Outcome::kMessage;
    if (std::chrono::steady_clock::now() - lastByte > std::chrono::milliseconds(kCaseLimitMs)) return Outcome::kStall;
  }
  // A server that ended is judged by how it ended.
  if (!server.Running() || machine.Received() != tape) return Outcome::kEndedSilently;
  machine.Close();
  return Outcome::kDone;
}

// The design program's import of a large drawing: without a limit it
// completes; at half of what it then took up to a quarter more, or at
// every limit of the band asked for, it completes, says that memory ran
// out, or ends with its message.
TEST_F(MemoryLimitsTest, TheDesignProgramImportsALargeDrawingOrSaysMemoryRanOut) {
  const std::string drawing = LargeDrawing();
  long peak = 0;
  std::string box;
  ChildProcess* unlimited = nullptr;
  ASSERT_EQ(ImportUnder(drawing, 0, &unlimited, &peak, &box), Outcome::kDone) << box << "\n" << Diagnose();
  unlimited->Stop();
  ASSERT_GT(peak, 0);
  std::printf("memory series: the design program's import took %ld MB of address space\n", peak >> 20);
  struct Case {
    std::string what;
    long limit;
  };
  std::vector<Case> cases;
  long first = 0, last = 0;
  const char* band = std::getenv("KORV_MEMORY_BAND_MB");
  if (band && std::sscanf(band, "%ld-%ld", &first, &last) == 2 && first > 0 && last >= first) {
    const long runs = FromEnvironment("KORV_MEMORY_BAND_RUNS", 3);
    for (long run = 1; run <= runs; ++run) {
      for (long megabytes = first; megabytes <= last; ++megabytes) {
        cases.push_back({"design program, DXF import, run " + std::to_string(run), megabytes << 20});
      }
    }
  } else {
    // Above its peak as well: the program keeps room for its windows beyond
    // what the import takes, so there the start, the import and the
    // windows' drawing only just fit.
    for (int percent : {50, 70, 85, 95, 110, 125}) {
      cases.push_back({"design program, DXF import at " + std::to_string(percent) + "% of its peak", peak / 100 * percent});
    }
  }
  for (const Case& c : cases) {
    std::string box;
    ChildProcess* program = nullptr;
    const Outcome outcome = ImportUnder(drawing, c.limit, &program, nullptr, &box);
    Report(c.what, c.limit, outcome, box);
    program->Stop();
  }
}

// The nesting program, which starts on the demo's nest, opens another
// under a series of limits from below what it needs to start to more than
// it needs.
TEST_F(MemoryLimitsTest, TheNestingProgramOpensANestOrSaysMemoryRanOut) {
  const fs::path nests = fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "nest";
  fs::copy_file(nests / "HANGERS.NST", nests / "OTHER.NST");
  for (long megabytes : {80L, 120L, 160L, 200L, 260L, 400L}) {
    const long limit = megabytes << 20;
    ChildProcess* program = nullptr;
    std::string box;
    std::optional<Outcome> outcome = StartUnder("pellion", "Nest - ", limit, &program, &box);
    if (!outcome) {
      input().Key("ctrl+o");
      outcome = Await(*program, "Nest - ", {"Open Nest"}, [&] { return FindWindow(display(), "Open Nest").has_value(); },
                      &box);
    }
    if (outcome == Outcome::kDone) {
      WaitForWindow("Open Nest");
      if (!WaitForActive("Open Nest")) outcome = program->Running() ? Outcome::kStall : Ended(*program);
    }
    if (outcome == Outcome::kDone) {
      input().Type("other.nst");
      input().Key("Return");
      outcome = Await(*program, "Nest - ", {"Open Nest"},
                      [&] {
                        auto main = FindWindowStartingWith(display(), "Nest - ");
                        return main && LowerAscii(main->title).find("other.nst") != std::string::npos;
                      },
                      &box);
    }
    Report("nesting program, opening a nest", limit, *outcome, box);
    program->Stop();
  }
}

// The DNC server sends a large tape to a Burny machine on the network,
// with a display and without one: the machine gets the whole tape, or the
// server says the transfer failed for memory and goes on, or it ends at
// start with its message.
TEST_F(MemoryLimitsTest, TheDncServerSendsALargeTapeOrSaysMemoryRanOut) {
  const long tapeKb = FromEnvironment("KORV_MEMORY_TAPE_KB", 500);
  std::string tape;
  for (long line = 0; static_cast<long>(tape.size()) < tapeKb * 1024; ++line) {
    tape += "N" + std::to_string(line) + " G01 X" + std::to_string(line % 3000) + ".125 Y" +
            std::to_string(line % 977) + ".5\r\n";
  }
  const fs::path tapePath = fs::path(DriveC()) / "nest" / "large.tap";
  std::ofstream(tapePath, std::ios::binary) << tape;
  std::ofstream(fs::path(DriveC()) / "nest" / "system" / "jobqueue.dat", std::ios::binary)
      << "[System]\r\nFileVersion=1\r\n[Burny]\r\nLARGE=c:\\nest\\large.tap, 0,\r\n";
  for (bool offscreen : {false, true}) {
    for (long megabytes : {60L, 100L, 140L, 200L, 250L, 300L}) {
      const long limit = megabytes << 20;
      BurnyMachine machine;
      ASSERT_GT(machine.Port(), 0);
      std::ofstream(WindowsDir() + "/jobqueue32.ini", std::ios::binary)
          << "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort1=Burny,,127.0.0.1,"
          << machine.Port() << "\r\n";
      const fs::path log = fs::path(DriveC()) / "nest" / "YARLOW.LOG";
      fs::remove(log);
      ChildProcess* program = nullptr;
      std::optional<Outcome> outcome = StartUnder("yarlow", "", limit, &program, nullptr, offscreen);
      const std::string what = std::string("DNC server ") + (offscreen ? "without" : "with") +
                               " a display, a " + std::to_string(tapeKb) + " KB tape";
      if (!outcome) {
        if (!machine.Accept(30000)) {
          outcome = program->Running() ? Outcome::kStall : Ended(*program);
        } else if (!machine.Ask("LARGE")) {
          outcome = program->Running() ? Outcome::kStall : Ended(*program);
        } else {
          outcome = Receive(machine, tape, *program, log);
          if (!program->Running()) outcome = Ended(*program);
        }
      }
      Report(what, limit, *outcome);
      program->Stop();
    }
  }
}

// Every core spinning while it lives, as on a workstation busy with other
// work: the window manager and the program then take turns with it.
class BusyMachine {
 public:
  BusyMachine() {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
      spinners_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~BusyMachine() {
    stop_ = true;
    for (std::thread& spinner : spinners_) spinner.join();
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

// The longest a box may show before its text and its button are drawn.
constexpr int kBoxDrawnMs = 1000;

// What differs between the box and its reference picture `reference` once
// a second has passed since it was found shown (nothing when it matched
// within that second). KORV_UPDATE_GOLDEN=1 writes the reference from the
// box once it is painted instead.
std::string BoxDrawnLate(Display* display, const TopWindow& box, const std::string& reference,
                         const std::string& outputDir,
                         std::chrono::steady_clock::time_point shownAt) {
  const char* update = std::getenv("KORV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    WaitFor([&] { return GrabScreen(display, box.client).pixel(0, 0) != qRgb(0, 0, 0); }, 10000);
    MatchReference(GrabScreen(display, box.client), reference, outputDir);
    return {};
  }
  std::string difference;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      shownAt + std::chrono::milliseconds(kBoxDrawnMs) - std::chrono::steady_clock::now());
  WaitFor([&] { return (difference = MatchReference(GrabScreen(display, box.client), reference, outputDir)).empty(); },
          static_cast<int>(std::max<long>(0, left.count())));
  return difference;
}

// The design program opens a design of 100,000 elements named on its
// command line under limits between what its start takes and what the open
// takes, on a busy machine. The box that says memory ran out is drawn, its
// text and its button, within a second of being shown; after OK the
// program goes on with its main window (its Import dialog comes), or it
// says in a box drawn as soon that it cannot go on, and ends with that.
TEST_F(MemoryLimitsTest, TheBoxThatSaysMemoryRanOutIsDrawnAtOnceAndTheProgramGoesOnOrSaysItCannot) {
  const std::string made = ScratchDir() + "/large";
  std::string said;
  ASSERT_EQ(RunToEnd({BinDir() + "/design_file_benchmark", "make", made, "100000"}, {}, &said), 0) << said;
  const fs::path geometry = fs::path("c") / "nest" / "user" / "design" / "parts" / "geometry";
  fs::copy_file(fs::path(made) / geometry / "large.des", fs::path(DemoDir()) / geometry / "large.des");
  const std::vector<std::string> openLarge{"c:\\nest\\user\\design\\parts\\geometry\\large.des"};

  // What the start takes, and what the start and the open take.
  ChildProcess* program = nullptr;
  ASSERT_FALSE(StartUnder("calvory", "Design - ", 0, &program).has_value()) << Diagnose();
  const long started = PeakAddressSpace(program->Pid());
  program->Stop();
  ChildProcess& opening = Start("calvory", openLarge);
  ASSERT_TRUE(WaitForTitleWith("Design - ", "large.des")) << Diagnose();
  const long opened = PeakAddressSpace(opening.Pid());
  opening.Stop();
  ASSERT_GT(opened, started);

  // The start peak is measured without the open, and varies from run to
  // run: under the lowest limits the start may have no room left even for
  // the open's box. It then says it cannot start, in a box or, when its
  // windows could not start at all, on standard error alone; that is the
  // start's case, and the open's box must come under the other limits.
  int openBoxes = 0;
  for (int percent : {10, 40, 70, 90}) {
    const long limit = started + (opened - started) / 100 * percent;
    SCOPED_TRACE("limit " + std::to_string(limit >> 20) + " MB");
    BusyMachine busy;
    ChildProcess& calvory = Start("calvory", openLarge, limit);
    std::optional<TopWindow> box;
    auto shownAt = std::chrono::steady_clock::now();
    const auto shown = [&](const std::string& title) {
      box = FindWindow(display(), title);
      shownAt = std::chrono::steady_clock::now();
      return box && box->viewable && box->client.width > 1;
    };
    auto boxShown = [&](const std::string& title) {
      return WaitFor([&] { return !calvory.Running() || shown(title); }, kCaseLimitMs) && calvory.Running();
    };
    // The box saying it cannot go on is drawn as soon, and after OK the
    // program ends with that line.
    const auto saysItCannotGoOn = [&] {
      if (calvory.Running()) {
        ASSERT_TRUE(boxShown("calvory")) << Diagnose();
        EXPECT_EQ(BoxDrawnLate(display(), *box, "calvory_cannot_start", OutputDir(), shownAt), "");
        input().Key("Return");
      }
      ASSERT_TRUE(calvory.WaitForExit(kCaseLimitMs)) << Diagnose();
      EXPECT_EQ(calvory.ExitCode(), 1);
      EXPECT_NE(calvory.Output().find("calvory: not enough memory to start"), std::string::npos) << calvory.Output();
    };
    ASSERT_TRUE(WaitFor([&] { return !calvory.Running() || shown("Design") || shown("calvory"); }, kCaseLimitMs))
        << Diagnose();
    if (!calvory.Running() || box->title == "calvory") {
      saysItCannotGoOn();
      if (HasFatalFailure()) return;
      std::printf("memory series: opening a large design, limit %ld MB: it cannot start\n", limit >> 20);
      std::fflush(stdout);
      continue;
    }
    ++openBoxes;
    EXPECT_EQ(BoxDrawnLate(display(), *box, "calvory_open_out_of_memory", OutputDir(), shownAt), "");
    input().Key("Return");
    // The program goes on when its main window has the keys and its Import
    // dialog comes; a box saying it cannot go on may come at any point.
    const auto cannotGoOn = [&] { return FindWindow(display(), "calvory").has_value(); };
    std::optional<TopWindow> main;
    ASSERT_TRUE(WaitFor([&] {
      main = FindWindowStartingWith(display(), "Design - ");
      return !calvory.Running() || cannotGoOn() || (main && main->viewable && HoldsKeyboardFocus(display(), main->id));
    }, kCaseLimitMs)) << Diagnose();
    if (!cannotGoOn() && calvory.Running()) {
      input().Key("ctrl+i");
      ASSERT_TRUE(WaitFor([&] { return !calvory.Running() || cannotGoOn() || FindWindow(display(), "Import"); },
                          kCaseLimitMs))
          << Diagnose();
    }
    if (cannotGoOn()) {
      saysItCannotGoOn();
      if (HasFatalFailure()) return;
      std::printf("memory series: opening a large design, limit %ld MB: a box, then it cannot go on\n", limit >> 20);
    } else {
      ASSERT_TRUE(calvory.Running()) << "ended after the box without a box saying so: " << calvory.Output();
      std::printf("memory series: opening a large design, limit %ld MB: a box, then the program goes on\n", limit >> 20);
    }
    std::fflush(stdout);
    calvory.Stop();
  }
  EXPECT_GT(openBoxes, 0) << "no limit left the program room to say that the open ran out of memory";
}

}  // namespace
}  // namespace korv::desktop
