#pragma once
// A clean resource set per test, with message boxes scripted so that an
// unexpected one fails the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/ui_resources.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UiResources() = UiResourceSet{};
    BeginUiScript();
  }
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
    for (HWND window : windows_) DestroyWindow(window);
    FreeUiResources();
  }

  // A main window whose bar holds the pop-ups named, each with one item of
  // its own; the File menu ends with a separator and Exit.
  HWND MainWindow(const std::vector<const char*>& bar) {
    HMENU menu = CreateMenu();
    for (size_t i = 0; i < bar.size(); ++i) {
      HMENU popup = CreatePopupMenu();
      if (i == 0) {
        AppendMenu(popup, MF_STRING, 1050, "&New");
        AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenu(popup, MF_STRING, 1300, "E&xit");
      } else {
        AppendMenu(popup, MF_STRING, 100 + i, "Own");
      }
      AppendMenu(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), bar[i]);
    }
    HWND window = CreateWindow("STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, menu, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }

  static std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      texts.push_back(state & MF_SEPARATOR ? "-" : GetMenuStringBytes(menu, static_cast<UINT>(i), MF_BYPOSITION));
    }
    return texts;
  }

  std::vector<HWND> windows_;
};

}  // namespace korv::testing
