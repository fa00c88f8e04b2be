#pragma once
// The nesting program started through its own start-up on a fresh copy of
// the demo installation in a temporary folder, offscreen, with message
// boxes scripted (an unexpected one fails the test). Messages are pumped
// through the program's own loop step, accelerators included.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/frame/window/frame_state.h"
#include "common/settings/settings.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/startup.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class NestInstall {
 public:
  NestInstall() {
    std::filesystem::copy(TestDataPath("demo"), install_.path(), std::filesystem::copy_options::recursive);
  }
  NestInstall(const NestInstall&) = delete;
  NestInstall& operator=(const NestInstall&) = delete;

  std::filesystem::path windowsDir() const { return install_.windowsDir(); }
  std::filesystem::path driveC() const { return install_.Drive('c'); }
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

class NestProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop();
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
  }

  bool Start(const std::string& commandLine = "") {
    BeginUiScript();
    shell_.extraServices = services_;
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
  int Pump() { return RunPendingMessages(shell_); }
  void Command(int id) {
    SendMessage(shell_.mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
    Pump();
  }
  std::string Title() { return GetWindowTextBytes(shell_.mainWindow); }
  // Answers the New Nest dialogs: the name, then a 3000 x 1500 plate.
  static void ScriptNewNest(const char* name = "plate1.nst") {
    ScriptDialog("SAVEAS", [name](HWND dialog) {
      SetDialogItemText(dialog, 140, name);
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("NEWNEST", [](HWND dialog) {
      SetDialogItemText(dialog, 157, "3000");
      SetDialogItemText(dialog, 158, "1500");
      PressDialogButton(dialog, IDOK);
    });
  }

  NestInstall install_;
  NestShell shell_;
  // Stand-ins for the work of other parts, installed at start-up.
  std::function<void(NestServices&)> services_;
  bool started_ = false;
};

// The nest's placed instances in list order.
inline std::vector<Element*> Placed(const Element* header) {
  std::vector<Element*> parts;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) parts.push_back(e);
  }
  return parts;
}

}  // namespace korv::testing
