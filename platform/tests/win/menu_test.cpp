#include "platform/win/menu.h"

#include <QMenu>
#include <QMenuBar>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

std::vector<std::string> gCommands;

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gCommands.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
    return 0;
  }
  if (message == WM_INITMENUPOPUP) {
    gCommands.push_back("initpopup");
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    gCommands.push_back("click");
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCommands.clear();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = MainProc;
      wc.lpszClassName = "TestMain";
      ASSERT_TRUE(RegisterClass(wc));
      registered = true;
    }
    menu_ = LoadMenu(Module(), "MAINMENU");
    ASSERT_NE(menu_, nullptr);
    window_ = CreateWindow("TestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, menu_,
                           nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    PumpMessages();
  }
  void TearDown() override {
    DestroyWindow(window_);
    EndUiScript();
  }
  std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      texts.push_back((state & MF_SEPARATOR) ? "-" : GetMenuStringBytes(menu, static_cast<UINT>(i), MF_BYPOSITION));
    }
    return texts;
  }
  HMENU menu_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(MenuTest, EditsByCommandAndByPosition) {
  EXPECT_EQ(GetMenu(window_), menu_);
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(client.bottom, 300 - 8 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU));
  HMENU file = GetSubMenu(menu_, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetSubMenu(menu_, 2), nullptr);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O", "-", "E&xit"}));
  EXPECT_EQ(GetMenuItemID(file, 1), 1100u);
  EXPECT_EQ(GetMenuItemID(menu_, 0), static_cast<UINT>(-1));

  // Recent-file entries go in before the last two items, by position.
  int n = GetMenuItemCount(file);
  InsertMenu(file, static_cast<UINT>(n - 2), MF_BYPOSITION | MF_STRING, 1301, "&1 C:\\KV\\A.DES");
  InsertMenu(file, static_cast<UINT>(n - 1), MF_BYPOSITION | MF_STRING, 1302, "&2 C:\\KV\\B.DES");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O", "&1 C:\\KV\\A.DES",
                                                   "&2 C:\\KV\\B.DES", "-", "E&xit", "-"}));
  // By command, found in the pop-up from the menu bar.
  EXPECT_TRUE(DeleteMenu(menu_, 1301, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu_, 1301, MF_BYCOMMAND));
  EXPECT_TRUE(DeleteMenu(file, 5, MF_BYPOSITION));
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O", "&2 C:\\KV\\B.DES", "-", "E&xit"}));
  EXPECT_EQ(GetMenuStringBytes(menu_, 1302, MF_BYCOMMAND), "&2 C:\\KV\\B.DES");

  EXPECT_EQ(CheckMenuItem(menu_, 2150, MF_BYCOMMAND | MF_CHECKED), static_cast<std::int32_t>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(menu_, 2150, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu_, 2000, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu_, 2000, MF_BYCOMMAND | MF_ENABLED), static_cast<std::int32_t>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(menu_, 2000, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(CheckMenuItem(menu_, 9999, MF_BYCOMMAND | MF_CHECKED), -1);
  EXPECT_EQ(GetMenuState(menu_, 1, MF_BYPOSITION) >> 8, 2u) << "a pop-up's state holds its item count";
  EXPECT_TRUE(DrawMenuBar(window_));

  // The system menu's Close item can be grayed; closing is then refused.
  HMENU system = GetSystemMenu(window_, false);
  EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(window_));
}

// The item of a command, found from the menu bar, follows `on` both ways
// and leaves the other state bit alone.
TEST_F(MenuTest, ACommandsItemIsEnabledAndCheckedAsAsked) {
  struct Case {
    bool enable;
    bool check;
  };
  const Case cases[] = {{true, true}, {false, true}, {false, false}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.enable) + std::to_string(c.check));
    EnableMenuCommand(menu_, 2150, c.enable);
    CheckMenuCommand(menu_, 2150, c.check);
    const UINT state = GetMenuState(menu_, 2150, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) == 0, c.enable);
    EXPECT_EQ((state & MF_CHECKED) != 0, c.check);
  }
}

TEST_F(MenuTest, PopupChoiceArrivesAsCommand) {
  BeginUiScript();
  HMENU floating = LoadMenu(Module(), "FloatingMenu");
  HMENU popup = GetSubMenu(floating, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuState(popup, 350, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  ScriptPopupMenuChoice(550);
  ScriptPopupMenuChoice(0);
  EXPECT_NE(TrackPopupMenu(popup, 0, 100, 100, 0, window_, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, window_, nullptr), 0) << "dismissed";
  EXPECT_EQ(gCommands, (std::vector<std::string>{"initpopup", "initpopup"})) << "the command is posted, not sent";
  PumpMessages();
  EXPECT_EQ(gCommands.back(), "550/0");
  EXPECT_TRUE(UiScriptFailures().empty());
  TrackPopupMenu(popup, 0, 100, 100, 0, window_, nullptr);
  EXPECT_EQ(UiScriptFailures(), std::vector<std::string>{"unexpected pop-up menu"});
  DestroyMenu(floating);
}

// The menu bar's menu `caption` of `window`, filled as when it opens.
QMenu* OpenedMenuBarMenu(HWND window, const QString& caption) {
  if (window->menuBar == nullptr) return nullptr;
  for (QAction* bar : window->menuBar->actions()) {
    if (bar->text() != caption || bar->menu() == nullptr) continue;
    Q_EMIT bar->menu()->aboutToShow();
    return bar->menu();
  }
  return nullptr;
}

// The user's choice of the item whose text starts with `item`, as the
// toolkit's menu reports it.
void Choose(QMenu* menu, const QString& item) {
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(item)) continue;
    action->trigger();
    return;
  }
  FAIL() << "no item " << item.toStdString();
}

// A command chosen in the menu bar comes before the input still queued
// (typed or clicked ahead, for what the command opens), and after what
// the program posted before it: a command the program moved on to by
// itself while the click before was handled does not override the one the
// user chose after it. What the program posts comes before a click still
// queued, as the system hands out posted messages before input: a command
// that posts the mode its tool picks with has it set before the click the
// tool is for.
TEST_F(MenuTest, AMenuBarChoiceComesAfterWhatWasPostedBeforeItAndAheadOfInput) {
  QMenu* file = OpenedMenuBarMenu(window_, "&File");
  ASSERT_NE(file, nullptr);
  PumpMessages();
  gCommands.clear();
  PostMessage(window_, WM_COMMAND, 8350, 0);
  SendMouseInput(window_, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  Choose(file, "&Open");
  PumpMessages();
  EXPECT_EQ(gCommands, (std::vector<std::string>{"8350/0", "1100/0", "click"}));

  gCommands.clear();
  SendMouseInput(window_, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  PostMessage(window_, WM_COMMAND, 8350, 0);
  Choose(file, "&Open");
  PumpMessages();
  EXPECT_EQ(gCommands, (std::vector<std::string>{"8350/0", "1100/0", "click"}));
}

TEST_F(MenuTest, AcceleratorsTranslateLettersControlCharactersAndVirtualKeys) {
  HACCEL table = LoadAccelerators(Module(), "KVLITE");
  ASSERT_NE(table, nullptr);
  struct Case {
    unsigned vk;
    unsigned modifiers;
    std::vector<std::string> commands;
  } cases[] = {
      {'Z', MK_SHIFT, {"500/1"}},      // Z as typed
      {'Z', 0, {"500/1"}},             // z as typed
      {'A', MK_CONTROL, {"2500/1"}},   // the control character 1
      {VK_F2, 0, {"2500/1"}},
      {VK_INSERT, MK_CONTROL, {"1900/1"}},
      {VK_INSERT, 0, {}},              // modifiers must match
      {'I', MK_CONTROL, {"1600/1"}},
      {VK_F4, kAltModifier, {"1300/1"}},
      {VK_OEM_5, 0, {"855/1"}},        // backslash
      {'Q', 0, {}},                    // not in the table
  };
  for (const Case& c : cases) {
    gCommands.clear();
    SetFocus(window_);
    SendKeyInput(c.vk, c.modifiers);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!TranslateAccelerator(window_, table, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    EXPECT_EQ(gCommands, c.commands) << c.vk << "/" << c.modifiers;
  }
  DestroyAcceleratorTable(table);
}

TEST_F(MenuTest, MessageBoxScriptAnswersAndRecordsWhatWasShown) {
  BeginUiScript();
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES}, {MB_YESNOCANCEL, IDNO},   {MB_YESNOCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONSTOP, IDABORT}, {MB_ABORTRETRYIGNORE, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE},
  };
  for (const Case& c : cases) {
    ScriptMessageBoxAnswer(c.answer);
    EXPECT_EQ(MessageBox(window_, "Save Modified Data?", "Design", c.type), c.answer);
  }
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Can't Load Common Resource Library!", nullptr, MB_ICONEXCLAMATION | MB_TASKMODAL),
            IDOK);
  std::vector<ShownMessageBox> shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].caption, "Design");
  EXPECT_EQ(shown[0].owner, window_);
  EXPECT_EQ(shown[6].caption, "Error");
  EXPECT_EQ(shown[6].text, "Can't Load Common Resource Library!");
  EXPECT_TRUE(UiScriptFailures().empty());
  // A box nobody expected answers as closed and is a failure; an answer
  // that is not one of the box's buttons too.
  EXPECT_EQ(MessageBox(window_, "Unexpected", nullptr, MB_OKCANCEL), IDCANCEL);
  ScriptMessageBoxAnswer(IDYES);
  MessageBox(window_, "Only OK", nullptr, MB_OK);
  EXPECT_EQ(UiScriptFailures().size(), 2u);
}

}  // namespace
}  // namespace korv
