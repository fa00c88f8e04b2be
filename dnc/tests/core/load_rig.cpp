#include "dnc/tests/core/load_rig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "dnc/tests/core/test_dialogue.h"
#include "platform/testing/pty_pair.h"

namespace korv::dnctest {
namespace {

constexpr char kSelect = '#';

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// The tape of machine k: numbered lines of about 90 bytes up to `tapeBytes`.
std::string MachineTape(int k, size_t tapeBytes) {
  std::string tape;
  for (long i = 0; tape.size() < tapeBytes; ++i) {
    tape += "N" + std::to_string(i) + " G01 X" + std::to_string(1000 + k) + ".125 Y" + std::to_string(i % 977) +
            ".5 F" + std::to_string(3000 + k) + " ; machine " + std::to_string(k) + " line " + std::to_string(i) +
            "\r\n";
  }
  return tape;
}

std::filesystem::path TapePath(const std::filesystem::path& root, int k) {
  return root / "c" / "x" / "tape" / ("J" + std::to_string(k) + ".tap");
}

}  // namespace

bool LoadRig::WriteInstallation(const std::filesystem::path& root, size_t tapeBytes, long queueJobs) {
  const std::filesystem::path c = root / "c";
  std::error_code ec;
  std::filesystem::create_directories(c / "vendrake" / "system", ec);
  std::filesystem::create_directories(c / "x" / "tape", ec);
  std::filesystem::create_directories(root / "windows", ec);
  if (ec) return false;
  testing::WriteFileBytes(root / "windows" / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
  std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
  // Other jobs before the machines', as a queue fills over the weeks.
  for (long i = kMachines; i < queueJobs; ++i) {
    queue += std::to_string(5001 + i) + "=c:\\vendrake\\user\\prod\\JOB" + std::to_string(1 + i % 40) + "\\tape\\" +
             std::to_string(5001 + i) + ".tap, " + std::to_string(i % 3) + ",2601" + std::to_string(10 + i % 18) +
             "093015\r\n";
  }
  for (int k = 0; k < kMachines; ++k) {
    testing::WriteFileBytes(TapePath(root, k), MachineTape(k, tapeBytes));
    queue += "J" + std::to_string(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, 0,\r\n";
  }
  testing::WriteFileBytes(c / "vendrake" / "system" / "jobqueue.dat", queue);
  return true;
}

LoadRig::LoadRig(Transport transport, size_t tapeBytes)
    : transport_(transport), scratch_(std::in_place), root_(scratch_->path()), windows_(scratch_->windowsDir()),
      clock_(std::in_place, kFixtureStart) {
  Check(WriteInstallation(root_, tapeBytes, kMachines), "installation");
  for (int k = 0; k < kMachines; ++k) tapes_.push_back(MachineTape(k, tapeBytes));
  Start();
}

LoadRig::LoadRig(const std::filesystem::path& root)
    : transport_(Transport::kTcp), root_(std::filesystem::absolute(root)), windows_(root_ / "windows"),
      clock_(std::in_place, kFixtureStart, TestClock::Pace::kRunning) {
  setenv("KORVALINE_WINDIR", windows_.c_str(), 1);
  for (int k = 0; k < kMachines; ++k) tapes_.push_back(testing::ReadFileBytes(TapePath(root_, k)));
  Start();
}

void LoadRig::Start() {
  machines_.resize(kMachines);
  std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\n";
  if (transport_ == Transport::kMultiplexer) {
    for (int line = 0; line < 2; ++line) {
      const testing::PtyPair pair = testing::OpenPtyPair();
      masters_[line] = pair.master;
      Check(pair.master >= 0, "pty");
      scratch_->Map("COM" + std::to_string(line + 1), pair.device);
    }
    settings +=
        "OpMode=DualMulti\r\n[Comms]\r\nCommPort=1\r\nSettings=115200,N,8,1\r\nHandshaking=0\r\n"
        "[TwinComm]\r\nCommPort=2\r\nSettings=115200,N,8,1\r\nHandshaking=0\r\n";
    for (const char* section : {"Multi", "DualMulti"}) {
      settings += std::string("[") + section + "]\r\nControlChar=35\r\nSwitchType=ALINE900\r\n";
      for (int ch = 2; ch <= 9; ++ch) settings += "Port" + std::to_string(ch) + "=Burny\r\n";
    }
    for (int k = 0; k < kMachines; ++k) {
      machines_[static_cast<size_t>(k)].line = k / 8;
      machines_[static_cast<size_t>(k)].channel = 2 + k % 8;
    }
  } else {
    settings += "OpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n";
    for (int k = 0; k < kMachines; ++k) {
      Machine& m = machines_[static_cast<size_t>(k)];
      Check(m.Listen(loop_), "listen");
      settings += "Port" + std::to_string(k + 1) + "=Burny,," + m.Entry() + "\r\n";
    }
  }
  testing::WriteFileBytes(windows_ / "jobqueue32.ini", settings);

  server_ = std::make_unique<DncServer>(loop_, host_);
  server_->RegisterDialogue(kMachineBurny, &ServeTestBurnyPort);
  Check(server_->LoadDncConfiguration(), "configuration");
  server_->InitialisePorts();
  if (transport_ == Transport::kMultiplexer) {
    Check(server_->OpenSerialLine(0) && server_->OpenSerialLine(1), "serial lines");
  }
  server_->Start();
  if (transport_ == Transport::kTcp) {
    for (int i = 0; i < 2000; ++i) {
      bool all = true;
      for (const Machine& m : machines_) all = all && m.socket && m.socket->State() == kSckConnected;
      if (all) break;
      loop_.RunOnce(2);
    }
  }
}

LoadRig::~LoadRig() {
  server_.reset();
  for (int fd : masters_) {
    if (fd >= 0) close(fd);
  }
}

size_t LoadRig::TotalTapeBytes() const {
  size_t total = 0;
  for (const std::string& t : tapes_) total += t.size();
  return total;
}

std::filesystem::path LoadRig::JobQueuePath() const { return root_ / "c" / "vendrake" / "system" / "jobqueue.dat"; }

std::string LoadRig::JobQueueBytes() const { return testing::ReadFileBytes(JobQueuePath()); }

std::string LoadRig::LogBytes() const { return testing::ReadFileBytes(root_ / "c" / "vendrake" / "YARLOW.LOG"); }

void LoadRig::ReadSwitch(int line) {
  char buffer[65536];
  ssize_t n;
  while ((n = read(masters_[line], buffer, sizeof buffer)) > 0) pending_[line].append(buffer, static_cast<size_t>(n));
  std::string& in = pending_[line];
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != kSelect) {
      size_t next = in.find(kSelect, i);
      size_t end = next == std::string::npos ? in.size() : next;
      for (Machine& m : machines_) {
        if (m.line != line || m.channel != selected_[line]) continue;
        if (m.received.empty()) m.firstData = std::chrono::steady_clock::now();
        m.received.append(in, i, end - i);
      }
      i = end;
      continue;
    }
    if (in.size() - i < 2) break;
    if (in[i + 1] == kSelect) {
      for (Machine& m : machines_) {
        if (m.line != line || m.channel != selected_[line]) continue;
        if (m.received.empty()) m.firstData = std::chrono::steady_clock::now();
        m.received.push_back(kSelect);
      }
      i += 2;
      continue;
    }
    if (in.size() - i < 3) break;
    selected_[line] = (in[i + 1] - '0') * 10 + (in[i + 2] - '0');
    i += 3;
  }
  in.erase(0, i);
}

void LoadRig::Pump(int waitMs) {
  loop_.RunOnce(waitMs);
  if (transport_ == Transport::kMultiplexer) {
    ReadSwitch(0);
    ReadSwitch(1);
  }
  for (Machine& m : machines_) {
    if (!m.done && !m.received.empty() && m.received.back() == '\x04') {
      m.received.pop_back();
      m.done = true;
    }
  }
}

void LoadRig::Request(int k) {
  Machine& m = machines_[static_cast<size_t>(k)];
  std::string request = "DOWNLOAD PROGRAM J" + std::to_string(k) + "\r";
  m.requested = std::chrono::steady_clock::now();
  if (transport_ == Transport::kMultiplexer) {
    std::string framed = std::string(1, kSelect) + (m.channel < 10 ? "0" : "") + std::to_string(m.channel) + request;
    Check(write(masters_[m.line], framed.data(), framed.size()) == static_cast<ssize_t>(framed.size()), "request");
  } else {
    Check(m.socket && m.socket->SendData(request).ok(), "request");
  }
}

void LoadRig::Forget(int k) {
  Machine& m = machines_[static_cast<size_t>(k)];
  m.received.clear();
  m.done = false;
}

bool LoadRig::AllServed() const {
  for (const Machine& m : machines_) {
    if (!m.done) return false;
  }
  return server_->state().ActiveCount == 0;
}

double LoadRig::FirstByteMs(int k) const {
  const Machine& m = machines_[static_cast<size_t>(k)];
  return std::chrono::duration<double, std::milli>(m.firstData - m.requested).count();
}

bool LoadRig::Run(long maxTicks, const std::function<void(long)>& onTick) {
  for (int k = 0; k < kMachines; ++k) Request(k);
  for (long tick = 0; tick < maxTicks; ++tick) {
    if (onTick) onTick(tick);
    Pump(0);
    if (AllServed()) return true;
    loop_.AdvanceClock(kBusyIntervalMs);
  }
  return false;
}

bool LoadRig::ServeUntil(const std::function<bool()>& done, int maxMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(10);
  }
  return true;
}

}  // namespace korv::dnctest
