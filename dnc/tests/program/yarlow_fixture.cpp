/*
 * Gives each test a private installation on a scratch drive C and runs the program inside the test
 * process, on a clock the test moves by hand. The constructor lays out the folders and files and
 * maps the COM ports before Restart sets up the forms runtime and its driver; StartProgram then
 * creates the program on top of them. The program has to go before the driver, an order Restart
 * and the destructor keep by calling ShutDownProgram first. The pseudo-terminal masters stay open
 * until the destructor, so they outlast restarts.
 */
#include "dnc/tests/program/yarlow_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/forms/app.h"
#include "platform/forms/tray_icon.h"
#include "platform/testing/pty_pair.h"
#include "platform/win/test_hooks.h"

namespace korv::yarlowtest {

YarlowFixture::YarlowFixture() {
  std::filesystem::create_directories(DriveC() / "vendrake" / "system");
  std::filesystem::create_directories(DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape");
  std::filesystem::create_directories(DriveC() / "vendrake" / "user" / "prod" / "P1" / "tape");
  MapDevices();
  testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
  testing::WriteFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat", "[System]\r\nFileVersion=1\r\n");
  Restart();
  // Has to follow Restart, which creates the driver that owns the clock.
  driver_->Clock().SetLocal({2011, 1, 5, 8, 9, 10, 0});
}

YarlowFixture::~YarlowFixture() {
  ShutDownProgram();
  driver_.reset();
  for (int fd : masters_) close(fd);
}

void YarlowFixture::ShutDownProgram() {
  program_.reset();
  // An ended program leaves the quit of its message loop queued; the loop
  // takes it, as the program's own main() would, so the next program's
  // events run.
  if (Ended()) RunForms();
}

void YarlowFixture::Restart() {
  ShutDownProgram();
  // The clock goes on across a restart from where it stood.
  std::optional<LocalDateTime> now;
  // Read before the driver is reset, since the clock is reached through it. On the constructor's
  // call there is no driver yet and the value stays empty.
  if (driver_) now = driver_->Clock().Local();
  driver_.reset();
  static char name[] = "yarlow_test";
  // Static storage keeps the argument array valid after this function returns.
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "yarlow");
  SetNotificationAreaForTest(true);
  driver_ = std::make_unique<FormDriver>();
  if (now) driver_->Clock().SetLocal(*now);
}

void YarlowFixture::MapDevices() {
  // COM ports the test gives no pseudo-terminal are missing, whatever
  // serial devices the machine has.
  for (int com = 1; com <= 4; ++com) {
    auto it = devices_.find(com);
    std::string path = it != devices_.end() ? it->second : (dir_.path() / ("absent-com" + std::to_string(com))).string();
    dir_.Map("COM" + std::to_string(com), path);
  }
}

void YarlowFixture::WriteSettings(const std::string& ini) {
  testing::WriteFileBytes(dir_.windowsDir() / "jobqueue32.ini", ini);
}

void YarlowFixture::UseSettings(const std::string& testdataName) {
  WriteSettings(testing::ReadFileBytes(testing::TestDataPath("dnc/" + testdataName)));
}

std::string YarlowFixture::SettingsBytes() const { return testing::ReadFileBytes(dir_.windowsDir() / "jobqueue32.ini"); }

std::string YarlowFixture::LogBytes() const {
  std::filesystem::path log = DriveC() / "vendrake" / "YARLOW.LOG";
  return std::filesystem::exists(log) ? testing::ReadFileBytes(log) : std::string();
}

// A second call for the same port replaces its device path, while the earlier master stays open in
// the list until the destructor.
int YarlowFixture::MakePty(int comPort) {
  const testing::PtyPair pair = testing::OpenPtyPair();
  EXPECT_GE(pair.master, 0);
  devices_[comPort] = pair.device;
  masters_.push_back(pair.master);
  MapDevices();
  return pair.master;
}

bool YarlowFixture::StartProgram() {
  program_ = std::make_unique<YarlowProgram>();
  program_->Start();
  driver_->Pump();
  return !Ended();
}

// Reads over 20 rounds, about 20 ms of real time, without stepping the program's clock. Each inner
// loop ends only when read gives nothing, so the master must be non-blocking.
std::string YarlowFixture::DrainPeer(int fd) {
  std::string got;
  char buffer[4096];
  for (int i = 0; i < 20; ++i) {
    driver_->Pump();
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    usleep(1000);
  }
  return got;
}

std::string YarlowFixture::ReadAvailable(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  return got;
}

void YarlowFixture::WritePeer(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Time moves in whole steps of 50 ms, so 120 becomes 150.
void YarlowFixture::StepEchoing(int echoFd, int ms) {
  for (int elapsed = 0; elapsed < ms; elapsed += 50) {
    driver_->StepClock(50);
    if (echoFd < 0) continue;
    // The pty hands the bytes over within a few turns of the loop.
    for (int i = 0; i < 3; ++i) {
      std::string back = ReadAvailable(echoFd);
      if (!back.empty()) WritePeer(echoFd, back);
      usleep(1000);
      driver_->Pump();
    }
  }
}

std::vector<std::string> YarlowFixture::MessageTexts() const {
  std::vector<std::string> texts;
  for (const ShownMessageBox& box : ShownMessageBoxes()) texts.push_back(box.text);
  return texts;
}

}  // namespace korv::yarlowtest
