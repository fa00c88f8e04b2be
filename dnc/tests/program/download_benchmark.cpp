// Network machines downloading at once from the DNC server program, as a
// shop whose machines are on the network meets it: the server starts in a
// process of its own on an installation whose job queue holds a tape for
// each machine (500 lines of 40 bytes), connects to its machines on
// 127.0.0.1, and every machine asks for its tape at the same moment with a
// Burny request. The tape streams line after line; a machine that has its
// whole tape closes the transfer with DC4, as the control does. It prints
// what each machine got a second (its tape's lines over the time from the
// request to its last byte), the total, the server's processor time per
// megabyte sent and its system calls per tape line (both from the requests
// to the last tape's end; the calls as the kernel counts them, where it
// lets this program count them), the first and the last machine to
// finish, and the server's peak memory.
//
// The command line is benchmark_program.h's; COUNT is the number of
// machines (1 to 255) and PATH the installation's folder. Build without
// sanitizers to time it. The server measured is the DNC server program,
// or the program beside this one that KORV_DNC_SERVER names
// (dnc_minimal_peer, a minimal server with the same dialogue, to measure
// the server's structure against): same machines, same tapes, same counts,
// and its line starts with the program's name.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/path_name.h"
#include "platform/process/process.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/loopback_listener.h"
#include "platform/testing/started_program.h"
#include "platform/testing/system_call_count.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTapeLines = 500;
constexpr int kLineBytes = 40;
constexpr int kMaxMachines = 255;
// The longest the whole run may take: 255 machines paced at one line per
// two 50-ms turns of the scheduler take under a minute.
constexpr auto kRunLimit = std::chrono::minutes(5);
// The longest the server may take to start and connect to every machine.
constexpr auto kConnectLimit = std::chrono::seconds(60);
const char kDc4 = '\x14';
// The longest the server may take, once the last tape is in, to log the
// transfers and stamp the jobs.
constexpr auto kRecordLimit = std::chrono::seconds(60);

std::filesystem::path TapePath(const std::filesystem::path& root, int k) {
  return root / "c" / "x" / "tape" / ("J" + std::to_string(k) + ".tap");
}

std::filesystem::path LogPath(const std::filesystem::path& root) { return root / "c" / "vendrake" / "YARLOW.LOG"; }

std::filesystem::path JobQueuePath(const std::filesystem::path& root) {
  return root / "c" / "vendrake" / "system" / "jobqueue.dat";
}

std::string JobName(size_t k) { return "J" + std::to_string(k); }

// Machine k's tape: numbered lines of kLineBytes with their CR LF.
std::string MachineTape(int k) {
  std::string tape;
  for (int i = 0; i < kTapeLines; ++i) {
    std::string line = "N" + std::to_string(i) + " G01 X" + std::to_string(1000 + k) + ".125 Y" +
                       std::to_string(i % 977) + ".5 F" + std::to_string(3000 + k);
    line.resize(kLineBytes - 2, ' ');
    tape += line + "\r\n";
  }
  return tape;
}

// The job queue of machines 0 to `machines` - 1, each job's tape not sent
// yet: as a site is made, and anew before each run, so that a second run
// on one site meets the queue the first met and stamps each job once.
void WriteJobQueue(const std::filesystem::path& root, size_t machines) {
  std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
  for (size_t k = 0; k < machines; ++k) {
    queue += JobName(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, 0,\r\n";
  }
  testing::WriteFileBytes(JobQueuePath(root), queue);
}

bool MakeSite(const std::filesystem::path& root, long machines) {
  if (machines > kMaxMachines) {
    std::fprintf(stderr, "at most %d machines\n", kMaxMachines);
    return false;
  }
  const std::filesystem::path c = root / "c";
  std::filesystem::create_directories(c / "vendrake" / "system");
  std::filesystem::create_directories(c / "x" / "tape");
  std::filesystem::create_directories(root / "windows");
  testing::WriteFileBytes(root / "windows" / "dedever32.ini",
                          "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
  testing::WriteFileBytes(root / "windows" / kDriveMapFileName,
                          "C:=" + std::filesystem::absolute(c).string() + "\n");
  for (int k = 0; k < machines; ++k) testing::WriteFileBytes(TapePath(root, k), MachineTape(k));
  WriteJobQueue(root, static_cast<size_t>(machines));
  return true;
}

// A machine control on 127.0.0.1: it listens, takes the server's
// connection, asks for its tape and reads until it has all of it.
struct Machine {
  int listener = -1;
  int connection = -1;
  int port = 0;
  std::string tape;
  // The lines of its tape, as the installation holds it: a tape made
  // by hand may have any length.
  size_t lines = 0;
  std::string received;
  bool done = false;
  double finishedSeconds = 0;
};

bool Listen(Machine& m) {
  m.listener = testing::ListenOnLoopback(&m.port);
  return m.listener >= 0;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The server's processor seconds so far, from /proc: the nanoseconds each
// of its threads ran (schedstat), since the user and system times of stat
// count in ticks of 10 ms, half a CPU-second per MB of one machine's tape.
double CpuSeconds(int pid) {
  std::error_code ec;
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ranNs = 0;
    if (in >> ranNs) seconds += ranNs / 1e9;
  }
  return seconds;
}

// The server's peak resident memory in MB, from /proc.
double PeakMegabytes(int pid) {
  const std::string status = testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

// Room for two descriptors a machine here, and the server's own.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// The server program to measure: the DNC server, or the program beside
// this one that KORV_DNC_SERVER names.
std::string ServerName() {
  const char* named = std::getenv("KORV_DNC_SERVER");
  return named && *named ? named : "yarlow";
}

// A file's bytes, or nothing while it is not there (the log before its
// first line).
std::string BytesOrNothing(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? testing::ReadFileBytes(path) : std::string();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class Run {
 public:
  explicit Run(const std::filesystem::path& root) : root_(std::filesystem::absolute(root)) {}
  ~Run() {
    testing::EndStartedProgram(server_, SIGTERM);
    for (Machine& m : machines_) {
      if (m.connection >= 0) close(m.connection);
      if (m.listener >= 0) close(m.listener);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  int Serve() {
    RaiseDescriptorLimit();
    for (int k = 0; std::filesystem::exists(TapePath(root_, k)); ++k) {
      machines_.emplace_back();
      Machine& m = machines_.back();
      m.tape = testing::ReadFileBytes(TapePath(root_, k));
      m.lines = static_cast<size_t>(std::count(m.tape.begin(), m.tape.end(), '\n'));
    }
    if (machines_.empty()) return Fail("no tapes in the installation");
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n";
    for (size_t k = 0; k < machines_.size(); ++k) {
      if (!Listen(machines_[k])) return Fail("a machine cannot listen");
      settings += "Port" + std::to_string(k + 1) + "=Burny,,127.0.0.1," + std::to_string(machines_[k].port) + "\r\n";
    }
    testing::WriteFileBytes(root_ / "windows" / "jobqueue32.ini", settings);
    // A log and a job queue of this run only.
    std::filesystem::remove(LogPath(root_));
    WriteJobQueue(root_, machines_.size());
    setenv("KORVALINE_WINDIR", (root_ / "windows").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string why;
    if (!IsSafePathName(serverName_)) return Fail("KORV_DNC_SERVER names no program beside this one: " + serverName_);
    std::optional<ChildProcess> child = StartProgram(testing::BinDir() / serverName_, {}, &why);
    if (!child) return Fail("the server does not start: " + why);
    server_ = *child;
    if (!AcceptAll()) return Fail("the server did not connect to every machine");
    // It connects before its window is first drawn and its image and font
    // plug-ins are loaded: that start-up is not what a tape line costs.
    WaitUntilSettled();

    testing::SystemCallCounter calls(server_.pid);
    calls.Start();
    const double cpuBefore = CpuSeconds(server_.pid);
    const Clock::time_point start = Clock::now();
    for (size_t k = 0; k < machines_.size(); ++k) {
      if (!SendAll(machines_[k].connection, "DOWNLOAD PROGRAM " + JobName(k) + "\r")) {
        return Fail("machine " + std::to_string(k) + " cannot ask");
      }
    }
    if (!ReadTapes(start)) return 1;
    const double cpu = CpuSeconds(server_.pid) - cpuBefore;
    const std::optional<std::uint64_t> callCount = calls.Count();
    const double peak = PeakMegabytes(server_.pid);
    if (!WaitUntilTransfersRecorded()) return 1;
    Report(cpu, callCount, peak);
    return 0;
  }

 private:
  int Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
  }

  // Waits, a few seconds at most, until the server has taken almost no
  // processor time for a quarter of a second: an idle server's ticks and
  // clock take a little.
  void WaitUntilSettled() {
    constexpr double kIdleCpuSeconds = 0.005;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    double before = CpuSeconds(server_.pid);
    while (Clock::now() < end && server_.running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const double now = CpuSeconds(server_.pid);
      if (now - before < kIdleCpuSeconds) return;
      before = now;
    }
  }

  // Waits until the server has logged every transfer as sent and stamped
  // every job once, before it is ended. A machine has its whole tape before
  // the server has logged it: the server finds the tape's end on its next
  // turn, after the last line went out, and only then logs the transfer, so
  // ending it as the last byte arrives can lose the last log line.
  bool WaitUntilTransfersRecorded() {
    const Clock::time_point end = Clock::now() + kRecordLimit;
    for (;;) {
      const std::string log = BytesOrNothing(LogPath(root_));
      const std::string queue = BytesOrNothing(JobQueuePath(root_));
      std::string missing;
      for (size_t k = 0; k < machines_.size(); ++k) {
        const std::string job = JobName(k);
        if (log.find(") Sent Program " + job + "\r\n") == std::string::npos) missing += " " + job + " not logged;";
        if (queue.find(job + "=c:\\x\\tape\\" + job + ".tap, 1,") == std::string::npos) {
          missing += " " + job + " not stamped once;";
        }
      }
      if (missing.empty()) return true;
      if (Clock::now() > end || !server_.running()) {
        Fail("the server did not record every transfer:" + missing);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool AcceptAll() {
    const Clock::time_point end = Clock::now() + kConnectLimit;
    size_t connected = 0;
    std::vector<pollfd> fds;
    while (connected < machines_.size()) {
      if (Clock::now() > end || !server_.running()) return false;
      fds.clear();
      for (const Machine& m : machines_) {
        if (m.connection < 0) fds.push_back(pollfd{m.listener, POLLIN, 0});
      }
      poll(fds.data(), fds.size(), 100);
      for (Machine& m : machines_) {
        if (m.connection >= 0) continue;
        m.connection = accept4(m.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (m.connection < 0) continue;
        int one = 1;
        setsockopt(m.connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++connected;
      }
    }
    return true;
  }

  bool ReadTapes(Clock::time_point start) {
    const Clock::time_point end = start + kRunLimit;
    size_t left = machines_.size();
    std::vector<pollfd> fds;
    std::vector<Machine*> owners;
    char buffer[65536];
    while (left > 0) {
      if (Clock::now() > end) {
        std::string got;
        for (size_t k = 0; k < machines_.size(); ++k) {
          if (machines_[k].done) continue;
          got += " " + JobName(k) + " got " + std::to_string(machines_[k].received.size()) + " of " +
                 std::to_string(machines_[k].tape.size()) + " bytes;";
        }
        Fail(std::to_string(left) + " machines did not get their tape in time:" + got +
             (server_.running() ? "" : " the server has ended"));
        return false;
      }
      fds.clear();
      owners.clear();
      for (Machine& m : machines_) {
        if (m.done) continue;
        fds.push_back(pollfd{m.connection, POLLIN, 0});
        owners.push_back(&m);
      }
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Machine& m = *owners[i];
        ssize_t n;
        while ((n = recv(m.connection, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
          m.received.append(buffer, static_cast<size_t>(n));
        }
        if (n == 0) {
          Fail("the server closed a machine's connection");
          return false;
        }
        if (m.received.size() < m.tape.size()) continue;
        m.finishedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        m.done = true;
        --left;
        if (m.received != m.tape) {
          Fail("a machine got another tape than its own");
          return false;
        }
        // The control closes the transfer.
        SendAll(m.connection, std::string(1, kDc4));
      }
    }
    return true;
  }

  void Report(double cpuSeconds, std::optional<std::uint64_t> systemCalls, double peakMb) const {
    std::vector<double> rates, finished;
    size_t bytes = 0, tapeLines = 0;
    for (const Machine& m : machines_) {
      rates.push_back(static_cast<double>(m.lines) / m.finishedSeconds);
      finished.push_back(m.finishedSeconds);
      bytes += m.tape.size();
      tapeLines += m.lines;
    }
    const double first = *std::min_element(finished.begin(), finished.end());
    const double last = *std::max_element(finished.begin(), finished.end());
    const double megabytes = static_cast<double>(bytes) / 1e6;
    const double lines = static_cast<double>(tapeLines);
    char calls[96];
    if (systemCalls) {
      std::snprintf(calls, sizeof calls, "%.2f system calls per tape line", static_cast<double>(*systemCalls) / lines);
    } else {
      std::snprintf(calls, sizeof calls, "system calls not counted (the kernel does not let this program count them)");
    }
    if (serverName_ != "yarlow") std::printf("%s: ", serverName_.c_str());
    std::printf(
        "%zu machine%s, %zu tape lines in all (%.0f bytes a line): %.0f lines/s a machine (median; %.0f to %.0f), %.0f lines/s in all "
        "(%.3f MB/s); server %.3f CPU-seconds per MB, %s; first machine done after %.3f s, last after %.3f s "
        "(last/first %.2f); server peak memory %.1f MB\n",
        machines_.size(), machines_.size() == 1 ? "" : "s", tapeLines, static_cast<double>(bytes) / lines, Median(rates), *std::min_element(rates.begin(), rates.end()),
        *std::max_element(rates.begin(), rates.end()), lines / last, megabytes / last, cpuSeconds / megabytes, calls,
        first, last, last / first, peakMb);
  }

  std::filesystem::path root_;
  const std::string serverName_ = ServerName();
  std::vector<Machine> machines_;
  ChildProcess server_;
};

int Serve(const std::filesystem::path& root) {
  Run run(root);
  return run.Serve();
}

}  // namespace
}  // namespace korv::dnctest

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "site",
                                             .counted = "machines",
                                             .shopCount = 64,
                                             .smokeCount = 3,
                                             .make = korv::dnctest::MakeSite,
                                             .work = korv::dnctest::Serve});
}
