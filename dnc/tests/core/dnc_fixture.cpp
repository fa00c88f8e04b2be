#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "platform/testing/pty_pair.h"

#include <poll.h>

#include <fstream>

namespace korv::dnctest {

DncFixture::DncFixture() {
  std::filesystem::create_directories(DriveC() / "vendrake" / "system");
  std::filesystem::create_directories(DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape");
  std::filesystem::create_directories(DriveC() / "vendrake" / "user" / "prod" / "P1" / "tape");
  MapDevices();
  testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
  WriteJobQueue("[System]\r\nFileVersion=1\r\n");
}

DncFixture::~DncFixture() {
  server_.reset();
  for (int fd : masters_) close(fd);
}

void DncFixture::MapDevices() {
  for (const auto& [com, path] : devices_) dir_.Map("COM" + std::to_string(com), path);
}

void DncFixture::WriteSettings(const std::string& ini) { testing::WriteFileBytes(dir_.windowsDir() / "jobqueue32.ini", ini); }

void DncFixture::WriteJobQueue(const std::string& dat) {
  testing::WriteFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat", dat);
}

void DncFixture::WriteTape(const std::string& relative, const std::string& bytes) {
  std::filesystem::path path = DriveC() / relative;
  std::filesystem::create_directories(path.parent_path());
  testing::WriteFileBytes(path, bytes);
}

std::string DncFixture::LogBytes() const {
  std::filesystem::path log = DriveC() / "vendrake" / "YARLOW.LOG";
  return std::filesystem::exists(log) ? testing::ReadFileBytes(log) : std::string();
}

int DncFixture::MakePty(int comPort) {
  const testing::PtyPair pair = testing::OpenPtyPair();
  EXPECT_GE(pair.master, 0);
  devices_[comPort] = pair.device;
  masters_.push_back(pair.master);
  MapDevices();
  return pair.master;
}

std::string LinkName(Link link) {
  switch (link) {
    case Link::kSingle: return "Single";
    case Link::kTwin: return "Twin";
    case Link::kTcp: return "Tcp";
    case Link::kMux: return "Mux";
    case Link::kPaced: return "Paced";
  }
  return "";
}

LinkSettings DncFixture::SetUpLink(Link link, const std::string& typeName, int tcpPort, int* master,
                                   int16_t tcpPortNumber) {
  const std::string line = "Settings=9600,N,8,1\r\nHandshaking=1\r\n";
  *master = -1;
  switch (link) {
    case Link::kSingle:
    case Link::kPaced:
      *master = MakePty(1);
      return {"[Comms]\r\nCommPort=1\r\n" + line, 1};
    case Link::kTwin:
      MakePty(1);
      *master = MakePty(2);
      return {"OpMode=Twin\r\n[Comms]\r\nCommPort=1\r\n" + line + "[TwinComm]\r\nCommPort=2\r\n" + line + "Port2=" +
                  typeName + "\r\n",
              2};
    case Link::kMux:
      *master = MakePty(1);
      return {"OpMode=Multi\r\n[Comms]\r\nCommPort=1\r\n" + line + "[Multi]\r\nSwitchType=ALINE900\r\nPort4=" + typeName +
                  "\r\n",
              4};
    case Link::kTcp:
      return {"OpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort" + std::to_string(tcpPortNumber) + "=" + typeName +
                  ",," + MachineHost() + "," + std::to_string(tcpPort) + "\r\n",
              tcpPortNumber};
  }
  return {};
}

bool DncFixture::OpenLinkLines(Link link) {
  switch (link) {
    case Link::kSingle:
    case Link::kPaced:
    case Link::kMux: return server_->OpenSerialLine(0);
    case Link::kTwin: return server_->OpenSerialLine(0) && server_->OpenSerialLine(1);
    case Link::kTcp: return true;
  }
  return false;
}

void DncFixture::RegisterDialogues(DncServer& server) { server.RegisterDialogue(kMachineBurny, &ServeTestBurnyPort); }

bool DncFixture::Load() {
  server_ = std::make_unique<DncServer>(loop_, host_);
  RegisterDialogues(*server_);
  bool ok = server_->LoadDncConfiguration();
  server_->InitialisePorts();
  return ok;
}

void DncFixture::Step(int ms, int stepMs) {
  for (int done = 0; done < ms; done += stepMs) {
    loop_.RunOnce(0);
    loop_.AdvanceClock(stepMs);
  }
  loop_.RunOnce(0);
}

bool DncFixture::StepUntil(const std::function<bool()>& done, int limitMs, int stepMs) {
  for (int elapsed = 0; elapsed <= limitMs; elapsed += stepMs) {
    if (done()) return true;
    // Real descriptors (ptys, sockets, child programs) get a moment of
    // real time; the server's own time moves only by the steps.
    loop_.RunOnce(1);
    loop_.AdvanceClock(stepMs);
  }
  return done();
}

void DncFixture::WritePeer(int fd, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      loop_.RunOnce(0);
      poll(&p, 1, 10);
    }
  }
}

std::string DncFixture::DrainPeer(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  return got;
}

std::string DncFixture::ReadPeer(int fd, size_t count) {
  std::string got;
  for (int i = 0; i < 2000 && got.size() < count; ++i) {
    got += DrainPeer(fd);
    if (got.size() >= count) break;
    loop_.RunOnce(1);
    loop_.AdvanceClock(10);
  }
  return got;
}

}  // namespace korv::dnctest
