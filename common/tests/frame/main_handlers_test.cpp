/*
 * Drives the main frame window with real window messages and checks what its handlers leave
 * behind: host commands, status panel texts, pixels, or the window being gone. FrameWindowTest
 * supplies the window, the design and hooks that script or record answers. Much of the input is
 * shared state reached through functions such as Interaction() and UiResources(), so a test sets
 * what it needs before sending a message. SendMessage and UpdateWindow run the handler before they
 * return, which is why results can be checked on the next line; only posted work needs
 * PumpMessages.
 */
#include "common/frame/window/main_handlers.h"

#include "common/geom/line_construct.h"
#include "common/profile/profile_options.h"
#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

using MainHandlersTest = FrameWindowTest;

TEST_F(MainHandlersTest, CanInterruptCommandTable) {
  struct Case {
    const char* name;
    bool feedback;
    int command;
    int step;
    bool fillBusy;
    int expected;
  };
  const Case cases[] = {
      {"feedback on screen", true, 450, 1, false, 1},
      {"no command, step 0", false, 0, 0, false, 1},
      {"no command, step 1", false, 0, 1, false, 0},
      {"element drag", false, 450, 0, false, 0},
      {"fill, idle", false, 14050, 1, false, 1},
      {"fill, busy", false, 14050, 1, true, 0},
      {"any other command", false, 5050, 3, false, 1},
  };
  for (const Case& c : cases) {
    // Each row writes all four inputs, so no row depends on the one before it.
    Feedback().kind = c.feedback ? kFeedbackLine : 0;
    Interaction().currentCommand = c.command;
    Interaction().commandStep = c.step;
    hooks.fillBusy = c.fillBusy;
    EXPECT_EQ(CanInterruptCommand(), c.expected) << c.name;
  }
  // The last row already leaves this at 0; the explicit reset keeps that true for later tests when
  // rows are added or reordered.
  Feedback().kind = 0;
}

// A secondary window closes without the save question, while the main window closes only on a
// nonzero answer. The accepting case has to come last because it destroys main.
TEST_F(MainHandlersTest, CloseAsksOnlyForTheMainWindow) {
  HWND other = CreateWindow("FrameTestHost", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
  SendMessage(other, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(hooks.asked, 0);
  hooks.answer = 0;
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(main)) << "Cancel in the save question keeps the window";
  EXPECT_EQ(hooks.asked, 1);
  hooks.answer = 1;
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
}

TEST_F(MainHandlersTest, MenuSelectShowsHelpTexts) {
  ProgramConfiguration().user.RecentDesignFiles = {"C:\\D\\FIRST.DES", "C:\\D\\SECOND.DES", "", ""};
  ProgramConfiguration().user.RecentNestFiles = {"C:\\N\\ONE.NST", "C:\\N\\TWO.NST", "", ""};
  HMENU bar = GetMenu(main);
  struct Case {
    const char* name;
    UiHost host;
    WPARAM wParam;
    const char* prompt;
  };
  // The order of the rows matters: the separator, pop-up and closing rows expect the text that the
  // first row put there. The low word of wParam is the item and the high word its flags, with
  // 0xFFFF for a closed menu. Item 1302 means the second recent file in both hosts, and the host
  // decides which list it is read from.
  const Case cases[] = {
      {"a command shows its own string", UiHost::Design, MAKEWPARAM(5050, 0),
       "Construct a line from one point to another"},
      {"a separator leaves it", UiHost::Design, MAKEWPARAM(0, MF_SEPARATOR),
       "Construct a line from one point to another"},
      {"a pop-up leaves it", UiHost::Design, MAKEWPARAM(4, MF_POPUP), "Construct a line from one point to another"},
      {"closing the menu leaves it", UiHost::Design, MAKEWPARAM(0, 0xFFFF),
       "Construct a line from one point to another"},
      {"recent design file 2", UiHost::Design, MAKEWPARAM(1302, 0), "Open file C:\\D\\SECOND.DES"},
      {"recent nest file 2", UiHost::Nesting, MAKEWPARAM(1302, 0), "Open file C:\\N\\TWO.NST"},
  };
  Interaction().currentCommand = 5050;
  for (const Case& c : cases) {
    UiResources().host = c.host;
    SendMessage(main, WM_MENUSELECT, c.wParam, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(ComputeStatusPanels().prompt, c.prompt) << c.name;
  }
  ProgramConfiguration().user.RecentDesignFiles = {};
  ProgramConfiguration().user.RecentNestFiles = {};
}

TEST_F(MainHandlersTest, RightButtonClearsTheErrorAndOpensTheFloatingMenu) {
  ASSERT_NE(UiResources().floatingMenu, nullptr);
  ShowError(50110);
  // Counted after ShowError, so a beep made by showing the error is not charged to the click.
  unsigned beeps = BeepCount();
  // The choice must be scripted before the click, because the handler opens the menu while it
  // processes the message.
  ScriptPopupMenuChoice(300);
  SendMessage(main, WM_RBUTTONDOWN, 0, MAKELPARAM(20, 30));
  EXPECT_EQ(ComputeStatusPanels().error, "");
  EXPECT_EQ(BeepCount(), beeps) << "clearing does not beep";
  // The chosen command is looked for only after pending messages have run. The middle button below
  // is checked without pumping, so its command must arrive during SendMessage itself.
  PumpMessages();
  ASSERT_FALSE(HostCommands().empty());
  EXPECT_EQ(LOWORD(HostCommands().back()), 300u);
  HostCommands().clear();
  SendMessage(main, WM_MBUTTONDOWN, 0, MAKELPARAM(20, 30));
  ASSERT_EQ(HostCommands().size(), 1u) << "the middle button runs Select at once";
  EXPECT_EQ(HostCommands()[0], 2050u);
}

TEST_F(MainHandlersTest, PaintFillsTheBackgroundOnlyWhenAskedToErase) {
  HBRUSH loaded = UiResources().BackgroundBrush;
  HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
  UiResources().BackgroundBrush = navy;
  // Reads a pixel as 0xRRGGBB with the top byte masked off. RGB() packs red into the low byte
  // instead, so RGB(0, 0, 128) is compared with 0x000080 and RGB(255, 0, 0) with 0xFF0000.
  auto pixelAt = [&](int x, int y) {
    int w = 0;
    int h = 0;
    auto px = BackingPixels(main, &w, &h);
    return px[static_cast<size_t>(y * w + x)] & 0xFFFFFFu;
  };
  InvalidateRect(main, nullptr, true);
  UpdateWindow(main);
  EXPECT_EQ(pixelAt(300, 200), 0x000080u);
  HDC dc = GetDC(main);
  // A red mark drawn outside the paint handler: it survives the next paint only if the background
  // is not filled again.
  SetPixel(dc, 300, 200, RGB(255, 0, 0));
  ReleaseDC(main, dc);
  InvalidateRect(main, nullptr, false);
  UpdateWindow(main);
  EXPECT_EQ(pixelAt(300, 200), 0xFF0000u) << "without the erase flag what is on screen stays";
  UiResources().BackgroundBrush = nullptr;
  InvalidateRect(main, nullptr, true);
  UpdateWindow(main);
  EXPECT_EQ(pixelAt(300, 200), 0xFFFFFFu) << "no background brush: white";
  // The resources hold no reference to the brush by now, so it can be deleted before the loaded
  // one is put back.
  DeleteObject(navy);
  UiResources().BackgroundBrush = loaded;
}

TEST_F(MainHandlersTest, PaintDrawsTheDocument) {
  HBRUSH loaded = UiResources().BackgroundBrush;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  UiResources().BackgroundBrush = white;
  // Counts the pixels that are not white over the whole window. The count taken before the line
  // exists is the baseline, so anything else the window draws cancels out.
  auto inked = [&] {
    int n = 0;
    for (std::uint32_t p : Pixels(main)) n += (p & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
  };
  InvalidateRect(main, nullptr, true);
  UpdateWindow(main);
  const int empty = inked();
  CreateLineTwoPoints(design, {10, 10}, {200, 10}, 1);
  InvalidateRect(main, nullptr, true);
  UpdateWindow(main);
  EXPECT_GT(inked(), empty + 100) << "the line is drawn by the paint handler";
  UiResources().BackgroundBrush = loaded;
  DeleteObject(white);
}

TEST_F(MainHandlersTest, ButtonDialogsEndWithTheButtonPressed) {
  struct Case {
    const char* templateName;
    int button;  // 0: Enter
    std::intptr_t expected;
  };
  const Case cases[] = {{"LOADCOMPERR", IDRETRY, IDRETRY},
                        {"LOADCOMPERR", 0, IDRETRY},
                        {"LOADCOMPERR", kMessageDialogIgnoreAll, kMessageDialogIgnoreAll},
                        {"DXFIMPORT", kMessageDialogIgnore, kMessageDialogIgnore},
                        {"DXFIMPORT", IDCANCEL, IDCANCEL}};
  // The script is registered first because RunMessageDialog returns only when the dialog has
  // ended. Inside it the text is read before the button is pressed, while the control still
  // exists. The row with button 0 sends Enter and expects IDRETRY, which makes Retry the default
  // button of that template.
  for (const Case& c : cases) {
    std::string shown;
    ScriptDialog(c.templateName, [&](HWND dialog) {
      shown = GetDlgItemTextBytes(dialog, kMessageDialogText);
      if (c.button == 0) {
        SendKeyInput(VK_RETURN);
      } else {
        SendMessage(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
      }
    });
    EXPECT_EQ(RunMessageDialog(main, c.templateName, "BODY"), c.expected) << c.templateName << " " << c.button;
    EXPECT_EQ(shown, "BODY");
  }
}

TEST_F(MainHandlersTest, ProfileOptionFlag) {
  EXPECT_EQ(GetProfileOptionFlag(), 1);
  GetProfileOptions().eraseConstructionLines = 0;
  EXPECT_EQ(GetProfileOptionFlag(), 0);
  // The options are shared, so the defaults are put back for the tests that follow.
  GetProfileOptions() = ProfileOptions{};
}

}  // namespace
}  // namespace korv::testing
