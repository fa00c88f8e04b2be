// A host main window for the frame's windows, built by the tests: it routes
// its messages to the shared handlers as the program shells do, with the
// resource libraries loaded from the install folder and message boxes
// scripted so that an unexpected one fails the test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/draw/draw_state.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/progress.h"
#include "common/frame/window/status_window.h"
#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

// Two views alike in every field the screen and the printouts use.
inline bool SameView(const ViewMapping& a, const ViewMapping& b) {
  return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax && a.scale == b.scale &&
         a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight && a.toolbarOffset == b.toolbarOffset &&
         a.savedXmin == b.savedXmin && a.savedScale == b.savedScale && a.prevXmin == b.prevXmin;
}

inline std::vector<WPARAM>& HostCommands() {
  static std::vector<WPARAM> commands;
  return commands;
}

inline LRESULT HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      HandleClose(window);
      return 0;
    case WM_DESTROY:
      return 0;  // the tests run no message loop to end
    case WM_ERASEBKGND:
      return ReturnZero();
    case WM_PAINT:
      HandlePaint(window);
      return 0;
    case WM_MENUSELECT: {
      int item = 0;
      int flags = 0;
      HMENU popup = nullptr;
      DecodeMenuSelect(reinterpret_cast<HMENU>(lParam), wParam, &item, &popup, &flags);
      HandleMenuSelect(window, reinterpret_cast<HMENU>(lParam), item, popup, flags);
      return 0;
    }
    case WM_RBUTTONDOWN:
      HandleRightButton(window, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<unsigned>(wParam));
      return 0;
    case WM_MBUTTONDOWN:
      HandleMiddleButton(window, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<unsigned>(wParam));
      return 0;
    case WM_COMMAND:
      HostCommands().push_back(wParam);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

class CloseAnswer : public StandInFrameHooks {
 public:
  int QuerySaveModified(HWND, DesignDatabase&) override {
    ++asked;
    return answer;
  }
  bool FillBusy() override { return fillBusy; }
  int answer = 1;
  int asked = 0;
  bool fillBusy = false;
};

class FrameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiResources() = UiResourceSet{};
    BeginUiScript();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    ConstructDesign(design);
    WNDCLASS wc;
    wc.lpfnWndProc = HostWndProc;
    wc.lpszClassName = "FrameTestHost";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
    RegisterStatusClass(nullptr);
    main = CreateWindow("FrameTestHost", "Design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                        BuildMenu(), nullptr, nullptr);
    Interaction() = InteractionState{};
    Interaction().mainWindow = main;
    Interaction().document = &design;
    Interaction().hooks = &hooks;
    status = CreateStatusBar(main);
    MoveWindow(status, 0, 440, 560, 20, false);
    HostCommands().clear();
    Feedback() = FeedbackState{};
    OrthoMode() = 0;
    Progress() = ProgressState{};
    // The view is program-wide: an earlier test's zoom or saved copy must
    // not carry over.
    View() = ViewMapping{};
    ResizeView(640, 440);
    SetViewWindow(0, 640 / kRealSizeScale, 440 / kRealSizeScale, 0);
  }
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
    ClipCursor(nullptr);
    if (IsWindow(main)) DestroyWindow(main);
    UnregisterStatusClass(nullptr);
    UnregisterClass("FrameTestHost", nullptr);
    Interaction() = InteractionState{};
    Feedback() = FeedbackState{};
    OrthoMode() = 0;
    // Painting the host window makes this test's document the one being
    // drawn; it goes with the test.
    if (Drawing().document == &design) Drawing().document = nullptr;
    FreeUiResources();
  }

  // The menu bar: File, Edit, View, Query, Line (the fifth, for the line
  // commands 5000 to 5999).
  static HMENU BuildMenu() {
    HMENU bar = CreateMenu();
    const char* names[] = {"&File", "&Edit", "&View", "&Query", "&Line"};
    for (int i = 0; i < 5; ++i) {
      HMENU popup = CreatePopupMenu();
      if (i == 0) {
        AppendMenu(popup, MF_STRING, 1050, "&New");
        AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenu(popup, MF_STRING, 1301, "&1 first");
        AppendMenu(popup, MF_STRING, 1302, "&2 second");
      }
      if (i == 4) {
        AppendMenu(popup, MF_STRING, 5050, "&Point - Point\tCtrl+P");
        AppendMenu(popup, MF_STRING, 5100, "&Horizontal");
      }
      AppendMenu(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), names[i]);
    }
    return bar;
  }

  std::vector<std::uint32_t> Pixels(HWND window) {
    int w = 0;
    int h = 0;
    return BackingPixels(window, &w, &h);
  }

  DesignDatabase design;
  CloseAnswer hooks;
  HWND main = nullptr;
  HWND status = nullptr;
};

}  // namespace korv::testing
