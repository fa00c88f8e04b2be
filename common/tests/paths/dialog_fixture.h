#pragma once
// The data tree of DataTreeFixture with the common resource library's
// templates loaded and message boxes scripted, for driving the file dialogs
// offscreen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/paths/dialog_controls.h"
#include "common/paths/file_dialogs.h"
#include "common/tests/paths/data_tree_fixture.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv::testing {

class DialogFixture : public DataTreeFixture {
 protected:
  void SetUp() override {
    DataTreeFixture::SetUp();
    UiResources() = UiResourceSet{};
    UiResources().commonLibrary = CreateResourceInstance(&kelvane::Table(), "Kelvane.DLL");
    FileDialogs() = FileDialogEnvironment{};
    FileDialogs().programTitle = "Design";
    BeginUiScript();
  }
  void TearDown() override {
    auto failures = UiScriptFailures();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    ReleaseResourceInstance(UiResources().commonLibrary);
    UiResources() = UiResourceSet{};
    DataTreeFixture::TearDown();
  }

  static void Command(HWND dialog, int id, unsigned code = 0) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static void Type(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }
  // Selects a line as the user does, with the notification.
  static void PickListLine(HWND dialog, int id, const std::string& text) {
    ASSERT_GE(SelectExactListLine(GetDlgItem(dialog, id), text), 0) << text;
    Command(dialog, id, LBN_SELCHANGE);
  }
  static void PickComboLine(HWND dialog, int id, const std::string& text) {
    ASSERT_GE(SelectExactComboLine(GetDlgItem(dialog, id), text), 0) << text;
    Command(dialog, id, CBN_SELCHANGE);
  }
  static std::vector<std::string> ListLines(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> lines;
    for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      lines.push_back(ListBoxText(list, i));
    }
    return lines;
  }
  static std::vector<std::string> ComboLines(HWND dialog, int id) {
    HWND combo = GetDlgItem(dialog, id);
    std::vector<std::string> lines;
    for (int i = 0, n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); i < n; ++i) {
      lines.push_back(ComboBoxText(combo, i));
    }
    return lines;
  }
  static std::string Text(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
  // The texts of the message boxes shown since the last call.
  std::vector<std::string> NewMessages() {
    auto shown = ShownMessageBoxes();
    std::vector<std::string> texts;
    for (size_t i = seenMessages_; i < shown.size(); ++i) texts.push_back(shown[i].text);
    seenMessages_ = shown.size();
    return texts;
  }
  size_t seenMessages_ = 0;
};

}  // namespace korv::testing
