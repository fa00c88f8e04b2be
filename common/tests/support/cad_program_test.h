#pragma once
// A CAD program started through its own start-up on a fresh copy of the
// demo installation in a temporary folder, offscreen, with message boxes
// scripted (an unexpected one fails the test). Messages are pumped through
// the program's own loop step, accelerators included. Each program's shell
// tests derive their fixture from CadProgramTest with its shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/shell/cad_startup.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class DemoInstall {
 public:
  DemoInstall() {
    std::filesystem::copy(TestDataPath("demo"), install_.path(), std::filesystem::copy_options::recursive);
  }
  DemoInstall(const DemoInstall&) = delete;
  DemoInstall& operator=(const DemoInstall&) = delete;

  std::filesystem::path windowsDir() const { return install_.windowsDir(); }
  // The scratch folder the installation lies in, and a drive mapped to
  // another host folder: a workstation whose drives lie elsewhere.
  std::filesystem::path path() const { return install_.path(); }
  void Map(std::string_view drive, const std::filesystem::path& host) { install_.Map(drive, host.string()); }
  std::filesystem::path driveC() const { return install_.Drive('c'); }
  std::filesystem::path designFolder(const std::string& folder) const {
    return driveC() / "nest" / "user" / "design" / folder / "geometry";
  }
  std::filesystem::path prodFolder(const std::string& folder) const {
    return driveC() / "nest" / "user" / "prod" / folder;
  }
  std::string UserSettingsText() const { return ReadFileBytes(driveC() / "nest" / "network" / "user1" / "nestuser.ini"); }
  // Sets a key of the [system] section of the configuration file.
  void SetSystem(const std::string& key, const std::string& value) {
    std::string ini = ReadFileBytes(windowsDir() / "dedever32.ini");
    const std::string prefix = key + "=";
    const auto at = ini.find(prefix);
    if (at != std::string::npos) {
      const auto end = ini.find_first_of("\r\n", at);
      ini.replace(at, end - at, prefix + value);
    } else {
      const auto section = ini.find("[system]");
      const auto lineEnd = ini.find('\n', section);
      ini.insert(lineEnd + 1, prefix + value + "\r\n");
    }
    WriteFileBytes(windowsDir() / "dedever32.ini", ini);
  }

 private:
  ScratchInstall install_;
};

template <typename Shell>
class CadProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop();
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
  }

  // Starts the program through its own start-up.
  bool Start(const std::string& commandLine = "") {
    BeginUiScript();
    BeforeStart();
    started_ = InitApplication(shell_, GetModuleHandle(nullptr), commandLine) != 0;
    Pump();
    return started_;
  }
  // What a program's fixture gives its shell before the start-up.
  virtual void BeforeStart() {}
  void Stop() {
    if (!started_) return;
    if (IsWindow(shell_.mainWindow)) DestroyWindow(shell_.mainWindow);
    Pump();
    ExitApplication(shell_);
    started_ = false;
  }
  // Runs what is queued through the program's loop step; the quit code
  // once the loop would end, else -1.
  int Pump() { return RunPendingMessages(shell_); }
  void Command(int id) {
    SendMessage(shell_.mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
    Pump();
  }
  std::string Title() { return GetWindowTextBytes(shell_.mainWindow); }

  DemoInstall install_;
  Shell shell_;
  bool started_ = false;
};

}  // namespace korv::testing
