#pragma once
// The DNC server program on a private installation: a Windows directory
// with its drive map, drive C in a temporary folder, a settings file from
// testdata/dnc (or the test's own), COM ports as pseudo-terminals, and the
// program's clock on the forms' clock, starting at 2011-01-05 08:09:10.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dnc/program/yarlow_program.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv::yarlowtest {

class YarlowFixture : public ::testing::Test {
 protected:
  YarlowFixture();
  ~YarlowFixture() override;

  void WriteSettings(const std::string& ini);
  void UseSettings(const std::string& testdataName);
  std::string SettingsBytes() const;
  std::string LogBytes() const;
  std::filesystem::path DriveC() const { return dir_.Drive('c'); }
  // A pseudo-terminal whose other end COM`n` opens; returns the master.
  int MakePty(int comPort);
  // Maps COM1 to COM4 to the pseudo-terminals of devices_; a port without
  // one to a device that is not there.
  void MapDevices();
  // A fresh runtime and driver for another start of the program.
  void Restart();
  // Runs the program's start-up; true when it did not end the program.
  bool StartProgram();
  // Bytes from a pty master (whatever has arrived, after pumping a while).
  std::string DrainPeer(int fd);
  std::vector<std::string> MessageTexts() const;
  // What a pty master has received so far, without waiting.
  std::string ReadAvailable(int fd);
  void WritePeer(int fd, const std::string& bytes);
  // Steps the program's clock in scheduler ticks for `ms`, sending back
  // whatever arrives on `echoFd` (-1: none), as a loop-back plug would.
  void StepEchoing(int echoFd, int ms);

  FrmDnc& main() { return program_->main; }
  DncServer& server() { return program_->main.server(); }

  testing::ScratchInstall dir_;
  std::unique_ptr<FormDriver> driver_;
  std::unique_ptr<YarlowProgram> program_;
  std::map<int, std::string> devices_;
  std::vector<int> masters_;

 private:
  void ShutDownProgram();
};

}  // namespace korv::yarlowtest
