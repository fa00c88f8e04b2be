#pragma once
// The design program started through its own start-up on a fresh copy of
// the demo installation in a temporary folder, offscreen, with message
// boxes scripted (an unexpected one fails the test). Messages are pumped
// through the program's own loop step, accelerators included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/frame/window/frame_state.h"
#include "common/settings/settings.h"
#include "design/shell/design_shell.h"
#include "design/shell/startup.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class DesignInstall {
 public:
  DesignInstall() {
    std::filesystem::copy(TestDataPath("demo"), install_.path(), std::filesystem::copy_options::recursive);
  }
  DesignInstall(const DesignInstall&) = delete;
  DesignInstall& operator=(const DesignInstall&) = delete;

  std::filesystem::path windowsDir() const { return install_.windowsDir(); }
  std::filesystem::path driveC() const { return install_.Drive('c'); }
  std::filesystem::path designFolder(const std::string& folder) const {
    return driveC() / "nest" / "user" / "design" / folder / "geometry";
  }
  void SetDebug(bool on) {
    std::string ini = ReadFileBytes(windowsDir() / "dedever32.ini");
    const std::string from = on ? "Debug=0" : "Debug=1";
    const auto at = ini.find(from);
    if (at != std::string::npos) ini.replace(at, from.size(), on ? "Debug=1" : "Debug=0");
    WriteFileBytes(windowsDir() / "dedever32.ini", ini);
  }

 private:
  ScratchInstall install_;
};

class DesignProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop();
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
  }

  // Starts the program through its own start-up.
  bool Start(const std::string& commandLine = "") {
    BeginUiScript();
    started_ = InitApplication(shell_, GetModuleHandle(nullptr), commandLine) != 0;
    Pump();
    return started_;
  }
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

  DesignInstall install_;
  DesignShell shell_;
  bool started_ = false;
};

// How many elements of the kind the design's list holds.
inline int CountKind(const DesignDatabase& design, int kind) {
  int n = 0;
  for (const Element* e = design.first; e != nullptr; e = e->next) n += e->kind == kind;
  return n;
}

}  // namespace korv::testing
